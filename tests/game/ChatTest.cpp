// The contact list and the chat: contacts hidden until added, the information card, opening a
// chat from a contact, conversations by chat id with their header, bubble sizing by characters,
// dimming, the chat steps with their typing delays and click wait, and the timeline's replay of
// chat steps before its start position.
#include "PhoneLevel.h"
#include "phone/addContact.h"
#include "phone/sendChatMessages.h"
#include "phone/setChatter.h"

using engine::Object;
using phone_level::PhoneTest;
using step_level::near;
namespace ui = engine::ui;

namespace {

// Fixture for the contact list, the conversations and the chat steps. Tests call the contact, app
// and chat controllers directly or put step templates on a timeline. They then let frames pass and
// read the result from the scene objects, from the "phone" and "chat" lines and from the log.
// Contact, entry, conversation and chat id share one numbering from 0, so entries[2], chatList[2]
// and posts(2) belong to the same person.
class Chat : public PhoneTest {
protected:
    // Adds the contact `name` and opens the contact list (the phone away), until it shows.
    void openContactsWith(const std::string& name) {
        step();
        // Contacts are matched by full name, and the entries carry their names once the frame
        // above has run.
        contactsController::addContact(name);
        appManager::openApp(3);
        // A fatal assertion in a helper leaves only the helper, so a calling test still runs on
        // after this one fails.
        ASSERT_GT(when([this] { return panelShown(3); }), 0);
    }
    glm::vec2 size(Object* o) const { return ui::RectTransform::of(*o).sizeDelta; }
    // A chat step's template decoration.
    static std::function<void(Object&)> chatStep(sendChatMessages::speaker who,
                                                 std::vector<std::string> messages,
                                                 std::function<void(sendChatMessages&)> more = {}) {
        // The capture is by value because the timeline runs this decoration after chatStep has
        // returned and its arguments are gone.
        return [=](Object& t) {
            auto& s = t.addComponent<sendChatMessages>();
            s.characterSpeaking = who;
            s.messages = messages;
            // Runs last, so a test can override what was set above. An empty function is skipped,
            // since calling one would throw.
            if (more) more(s);
        };
    }
};

// --- contacts ---------------------------------------------------------------------------------

TEST_F(Chat, EntriesTakeTheirNamesAndIdsAndAreHiddenUntilAdded) {
    step();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(entries[static_cast<std::size_t>(i)]->activeSelf()) << i;
        EXPECT_EQ(entries[static_cast<std::size_t>(i)]->getComponent<contactInfo>()->contactId, i);
    }
    EXPECT_EQ(entries[2]->name(), "Roy Baker");
    // The child order of an entry is part of the contract here: 0 opens the card, 1 is the chat
    // button, 2 the name, 3 the role and 4 the picture.
    EXPECT_EQ(entries[2]->child(2)->getComponent<ui::Text>()->text, "Roy Baker");
    EXPECT_EQ(entries[2]->child(3)->getComponent<ui::Text>()->text, "Team leader");
    EXPECT_EQ(entries[2]->child(4)->getComponent<ui::Image>()->picture->id, "Roy Baker face");
}

TEST_F(Chat, AContactAddedAtLevelStartStaysAndRaisesTheBadge) {
    timeline({{"Meet Roy", [](Object& t) { t.addComponent<addContact>().nameToAdd = "Roy Baker"; }}});
    // After two seconds the entry must still be shown: hiding the entries at the start of the
    // level must not undo an add made by the first step.
    advance(2);
    EXPECT_TRUE(entries[2]->activeSelf());
    EXPECT_FALSE(entries[0]->activeSelf());
    EXPECT_EQ(count(3), "1");
    EXPECT_TRUE(log().contains("Added Roy Baker to contact list"));
    // The order counts too: the contact is reported before the badge that it raises.
    EXPECT_EQ(lines("phone"), (std::vector<std::string>{"contact added: Roy Baker", "badge 3: 1"}));
}

TEST_F(Chat, AnUnknownContactIsOnlyLogged) {
    step();
    // "Roy" is only part of "Roy Baker" and so matches no entry. The log line is written before or
    // without a match, so it is no proof that a contact was shown.
    contactsController::addContact("Roy");
    EXPECT_TRUE(log().contains("Added Roy to contact list"));
    for (Object* e : entries) EXPECT_FALSE(e->activeSelf());
    EXPECT_FALSE(badge(3)->activeSelf());
}

TEST_F(Chat, OpeningTheListClosesTheCardAndClearsTheBadgeAQuarterSecondLater) {
    // The card is forced open so that the check below proves that opening the list closes it.
    card->setActive(true);
    openContactsWith("Bruce Ward");
    EXPECT_FALSE(card->activeSelf());
    // The badge is still up when the panel has arrived; clearing it is a separate, later step.
    EXPECT_TRUE(badge(3)->activeSelf());
    advance(0.25f);
    EXPECT_FALSE(badge(3)->activeSelf());
}

TEST_F(Chat, TheCardShowsTheContactPressed) {
    openContactsWith("Bruce Ward");
    click(entries[1]->child(0));
    step();
    ASSERT_TRUE(card->activeSelf());
    EXPECT_EQ(card->child(0)->getComponent<ui::Text>()->text, "Bruce Ward");
    EXPECT_EQ(card->child(2)->getComponent<ui::Text>()->text, "Keeps the keys.");
    click(card->findChild("Close card"));
    step();
    EXPECT_FALSE(card->activeSelf());
    EXPECT_EQ(lines("phone").back(), "contact card closed");
}

TEST_F(Chat, AContactsChatButtonOpensItsConversation) {
    step();
    contactsController::addContact("Bruce Ward");
    appManager::phoneActive(true);
    appManager::openApp(3);
    // With the phone out an opening takes 1.0 s, two slides of 0.5 s, so 1.1 s lets the list
    // settle before its button is pressed.
    advance(1.1f);
    click(entries[1]->child(1));
    step();
    // Read after the frame that handles the click, so the wait below is measured from the handled
    // press.
    const double pressed = now();
    EXPECT_EQ(chatController::currentId, 1);
    // The contact panel disappears at once, well before the chat panel has slid in.
    EXPECT_FALSE(ui::isVisible(*panels[3]));
    // 0.5 s to the message, then the two slides of an opening with the phone out.
    EXPECT_TRUE(near(when([&] { return panelShown(2); }) - pressed, 0.5 + 1.0));
    EXPECT_TRUE(chatController::chatList[1]->activeSelf());
    EXPECT_FALSE(chatController::chatList[0]->activeSelf());
    EXPECT_EQ(chat->name->text, "Bruce Ward");
}

// --- conversations --------------------------------------------------------------------------

TEST_F(Chat, OneConversationPerContactNamedAfterIt) {
    step();
    ASSERT_EQ(chatController::chatList.size(), 3u);
    EXPECT_EQ(chatController::chatList[0]->name(), "Mr King");
    EXPECT_EQ(chatController::chatList[2]->name(), "Roy Baker");
    EXPECT_EQ(chatController::chatList[2]->parent(), chat->chatStack.get());
}

TEST_F(Chat, AMessageToAnotherContactSwitchesConversationHeaderAndBackground) {
    step();
    // No setCharacter call comes first: the message itself has to switch the conversation.
    chat->addMessage(2, "Hello there");
    EXPECT_EQ(chatController::currentId, 2);
    EXPECT_TRUE(chatController::chatList[2]->activeSelf());
    EXPECT_FALSE(chatController::chatList[0]->activeSelf());
    EXPECT_EQ(chat->name->text, "Roy Baker");
    EXPECT_EQ(chat->pic->picture->id, "Roy Baker face");
    EXPECT_EQ(chat->backdrop->picture->id, "Roy Baker chat");
    auto* view = chat->chatStack->getComponent<ui::ScrollView>();
    // The scroll view must follow the switch, or it would go on scrolling the hidden conversation.
    EXPECT_EQ(view->content.get(), &ui::RectTransform::of(*chatController::chatList[2]));
    EXPECT_EQ(posts(2), (std::vector<std::string>{"message"}));
    EXPECT_EQ(lines("chat"), (std::vector<std::string>{"Roy Baker: Hello there"}));
    auto& list = ui::RectTransform::of(*chatController::chatList[2]);
    EXPECT_EQ(list.anchorMin, glm::vec2(0, 1)) << "the list is pinned to the top-left corner";
    EXPECT_EQ(list.anchorMax, glm::vec2(0, 1));
}

TEST_F(Chat, BubblesAreSizedByCharacters) {
    step();
    // Up to 29 characters a bubble is 12 wide plus 9 per character and stays 40 high. From 30 on
    // it keeps the template's width, and the heights fit 18 more for each whole 30 characters: 75
    // / 30 gives 2, so 40 + 36 = 76. Characters are counted, not bytes.
    struct Case {
        std::string text;
        float width; // -1: the template's
        float height;
    } cases[] = {
        {"", 12, 40},
        {"Twelve chars", 12 + 12 * 9, 40},
        {"Dëlivery för", 12 + 12 * 9, 40}, // 12 characters in 14 bytes
        {std::string(29, 'a'), 12 + 29 * 9, 40},
        {std::string(30, 'a'), -1, 40 + 18},
        {std::string(75, 'a'), -1, 40 + 2 * 18},
    };
    for (const Case& c : cases) {
        chat->addMessage(0, c.text);
        // The cases pile up in conversation 0, so the newest post is the one to measure.
        const glm::vec2 s = size(lastPost(0));
        EXPECT_EQ(s.x, c.width < 0 ? 280 : c.width) << c.text;
        EXPECT_EQ(s.y, c.height) << c.text;
        EXPECT_EQ(lastPost(0)->child(0)->getComponent<ui::Text>()->text, c.text);
    }
}

TEST_F(Chat, TheLearnersRowTakesTheListsWidthAndTheBubblesHeight) {
    step();
    // playerMessage takes no id and writes to the current conversation, which is 0 at the start.
    chat->playerMessage(std::string(40, 'b'));
    Object* row = lastPost(0);
    EXPECT_EQ(row->name(), "playerMessage");
    EXPECT_EQ(size(row).y, 40 + 18);
    EXPECT_EQ(size(row->child(0)).x, 360);
    // The bubble sits two levels down and follows the same rule as a character's: 40 characters
    // are past 29, so the width is 280 and the height 40 + 18 = 58. The row around it copies that
    // height.
    EXPECT_EQ(size(row->child(0)->child(0)), glm::vec2(280, 58));
    EXPECT_EQ(lines("chat"), (std::vector<std::string>{"you: " + std::string(40, 'b')}));
}

TEST_F(Chat, OlderMessagesDimAsCharactersWriteButSpacersAndTheLearnerDimNothing) {
    step();
    // The spacer takes index 0, so the four character messages are items 1 to 4 and the learner's
    // row is item 5.
    chat->addSpacer();
    for (const char* m : {"one", "two", "three", "four"}) chat->addMessage(0, m);
    chat->playerMessage("five");
    const auto items = chatController::chatList[0]->children();
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->name(), "spacer");
    auto alpha = [&](std::size_t i) { return items[i]->getComponent<ui::Image>()->color; };
    // The alpha falls with the number of later character messages: 0.85 after one, 0.7 after two
    // and 0.4 after three. Had the learner's "five" counted, "four" would be at 0.85 instead of
    // its template colour.
    EXPECT_EQ(alpha(1), glm::vec4(0.9f, 0.9f, 0.7f, 0.4f));
    EXPECT_EQ(alpha(2), glm::vec4(0.9f, 0.9f, 0.7f, 0.7f));
    EXPECT_EQ(alpha(3), glm::vec4(0.9f, 0.9f, 0.7f, 0.85f));
    EXPECT_EQ(alpha(4), glm::vec4(1, 1, 1, 1)) << "the newest keeps its template colour";
}

TEST_F(Chat, ChatIdsOutsideTheListsAreLoggedAndSkipped) {
    step();
    // The two ids lie just outside the valid range of 0 to 2, one on either side.
    for (int id : {-1, 3}) {
        chat->addMessage(id, "lost");
        chat->setCharacter(id);
        // After a refused setCharacter the learner's message is dropped as well, not written into
        // the conversation used before.
        chat->playerMessage("lost too");
        EXPECT_TRUE(log().contains("the chat has no conversation " + std::to_string(id))) << id;
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(posts(i).empty()) << i;
    EXPECT_TRUE(lines("chat").empty());
}

// --- the chat steps -----------------------------------------------------------------------------

TEST_F(Chat, ACharacterTypesEachMessageThenContinueWaitsForTheRelease) {
    timeline({{"Roy writes", chatStep(sendChatMessages::Roy, {"", "Hello", "Ready?"})}, {"After", {}}});
    // Set on the class, not on the step: it is the pause between the last message and the continue
    // post.
    timeLineController::sceneDelay = 1;
    step();
    EXPECT_EQ(posts(2).size(), 1u) << "an empty message has no typing delay";
    EXPECT_EQ(appManager::currentAppID, 2);
    // Typing takes 0.1 s per character. The times add up from the start: "Hello" at 0.5, "Ready?"
    // at 0.5 + 0.6 = 1.1, and continue at 2.1 after the scene delay.
    EXPECT_TRUE(near(when([&] { return posts(2).size() == 2; }), 0.5)); // 5 characters
    EXPECT_TRUE(near(when([&] { return posts(2).size() == 3; }), 0.5 + 0.6));
    EXPECT_TRUE(near(when([&] { return posts(2).size() == 4; }), 1.1 + 1)); // sceneDelay
    EXPECT_EQ(posts(2).back(), "continue");
    EXPECT_EQ(lines("chat"),
              (std::vector<std::string>{"Roy Baker: ", "Roy Baker: Hello", "Roy Baker: Ready?", "continue"}));
    // The button is held for a whole second to show that neither the press nor its length moves
    // the step.
    world().input().setPrimary(true);
    advance(1);
    EXPECT_EQ(step_level::liveStep("After"), nullptr) << "a press is not a release";
    world().input().setPrimary(false);
    step();
    // The release first ends the post list with a spacer; the timeline moves one frame later.
    EXPECT_EQ(posts(2).back(), "spacer");
    EXPECT_EQ(step_level::liveStep("After"), nullptr);
    step();
    EXPECT_NE(step_level::liveStep("After"), nullptr) << "one frame after the release";
}

TEST_F(Chat, WithoutWaitingForAClickTheStepMovesOnAfterSceneDelay) {
    timeline({{"Roy writes",
               chatStep(sendChatMessages::Roy, {"Hi"}, [](auto& s) { s.waitForMouseClick = false; })},
              {"After", {}}});
    timeLineController::sceneDelay = 0.5f;
    // "Hi" types for 0.2 s and the scene delay adds 0.5 s, so the next step is live at 0.7 s.
    EXPECT_TRUE(near(when([] { return step_level::liveStep("After") != nullptr; }), 0.2 + 0.5));
    EXPECT_TRUE(lines("chat").size() == 1u) << "no continue";
}

TEST_F(Chat, TheLearnerWritesToTheRecipientOnlyWhenSpeakingFirst) {
    for (bool first : {true, false}) {
        // Each round builds its own level. The framework also calls SetUp before the body and
        // TearDown after it, so both must bear running twice in a row.
        SetUp();
        step();
        // The chat starts on contact 1 and the recipient is 2, so the conversation that gets the
        // reply tells whether recipientID was used.
        chat->setCharacter(1);
        timeline({{"Reply", chatStep(sendChatMessages::Player, {"On it"}, [first](auto& s) {
                       s.playerSpeaksFirst = first;
                       s.recipientID = 2;
                       s.waitForMouseClick = false;
                   })}});
        advance(1);
        EXPECT_EQ(posts(first ? 2 : 1), (std::vector<std::string>{"playerMessage"})) << first;
        EXPECT_TRUE(posts(first ? 1 : 2).empty()) << first;
        TearDown();
    }
}

TEST_F(Chat, SetChatterOpensTheChatOnItsContact) {
    timeline(
        {{"Bruce", [](Object& t) { t.addComponent<setChatter>().characterSpeaking = setChatter::Bruce; }}});
    step();
    // The contact is set in the step's first frame, while the panel still has to slide in.
    EXPECT_EQ(chatController::currentId, 1);
    EXPECT_EQ(appManager::currentAppID, 2);
    advance(0.6f);
    EXPECT_TRUE(panelShown(2));
    EXPECT_TRUE(chatController::chatList[1]->activeSelf());
}

TEST_F(Chat, AJumpStartRebuildsTheChatStepsBeforeItAtOnceWithoutThePhone) {
    timeLineController& line =
        timeline({{"Meet Roy", [](Object& t) { t.addComponent<addContact>().nameToAdd = "Roy Baker"; }},
                  {"Roy writes", chatStep(sendChatMessages::Roy, {"Welcome aboard", "Find the mop"})},
                  {"Reply", chatStep(sendChatMessages::Player, {"Will do"},
                                     [](auto& s) {
                                         s.playerSpeaksFirst = true;
                                         s.recipientID = 2;
                                     })},
                  {"Start here", {}},
                  {"After", {}}});
    // The start position has to be set before the first frame, in which the timeline starts.
    line.jumpTo = timeLineController::useStartAtValue;
    // Positions count from 0, so 3 is "Start here" and the three steps before it are replayed.
    line.startAt = 3;
    step();
    // Live, "Welcome aboard" alone would type for 1.4 s; the replays post all three messages
    // within one frame.
    EXPECT_EQ(posts(2), (std::vector<std::string>{"message", "message", "playerMessage"}));
    EXPECT_TRUE(entries[2]->activeSelf());
    EXPECT_EQ(timeLineController::currentScene, 3);
    // The flag is static and outlives the replayed steps, so it must be down again for the live
    // ones.
    EXPECT_FALSE(sendChatMessages::scanning);
    // Leaves time for a late move, a phone opening or a continue post to show up if a replay had
    // started one.
    advance(3);
    EXPECT_NE(step_level::liveStep("Start here"), nullptr) << "no replay moves the timeline";
    EXPECT_FALSE(appManager::appOpen) << "no replay opens the phone";
    EXPECT_FALSE(appManager::openingApp);
    EXPECT_EQ(step_level::liveStep("Roy writes"), nullptr) << "the replays are gone";
    EXPECT_EQ(posts(2).size(), 3u) << "no continue";
}

TEST_F(Chat, AChatStepStartedAtItsPositionIsNoReplay) {
    timeLineController& line = timeline({{"Roy writes", chatStep(sendChatMessages::Roy, {"A"})},
                                         {"Roy again", chatStep(sendChatMessages::Roy, {"B"})}});
    line.jumpTo = timeLineController::useStartAtValue;
    // Only position 0 lies before the start, so "A" is replayed and "B" runs live with its typing
    // delay.
    line.startAt = 1;
    step();
    EXPECT_EQ(lines("chat"), std::vector<std::string>{"Roy Baker: A"}) << "the replay of the first";
    EXPECT_EQ(appManager::currentAppID, 2) << "the live one opens the chat";
    // "B" needs 0.1 s, so 0.2 s covers the message and the continue post after it.
    advance(0.2f);
    EXPECT_EQ(lines("chat"), (std::vector<std::string>{"Roy Baker: A", "Roy Baker: B", "continue"}));
}

} // namespace
