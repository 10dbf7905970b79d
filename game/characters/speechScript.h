#pragma once
// A speech line: a timeline step in which one character says one recorded line. For now the
// step holds its authored fields and the shared speaking state and chooses its character when
// it starts; speaking and advancing join it with the characters subsystem.
#include "engine/Engine.h"

class speechScript : public engine::Behaviour {
    ENGINE_BEHAVIOUR(speechScript)
public:
    enum speaker : std::int32_t { Player = 0, Roy = 1 };

    speaker characterSpeaking = Player;
    engine::ClipRef speech;
    bool waitForSpeech = true;
    bool continueAfterSpeech = false;

    static inline bool timeLineControlled = false;
    static inline engine::ObjectRef character;
    static inline bool isSpeaking = false;

    static void describe(engine::ClassBuilder<speechScript>& c);
    void start() override;
};

template <> struct engine::EnumNames<speechScript::speaker> {
    static std::vector<std::pair<const char*, speechScript::speaker>> names() {
        return {{"Player", speechScript::Player}, {"Roy", speechScript::Roy}};
    }
};
