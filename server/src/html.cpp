/*
 * Builds and reads the text formats the dashboard's pages need: HTML escaping, URL encoding, form
 * decoding, SVG bar charts and the stylesheet. The functions keep no state between calls, apart
 * from the stylesheet text, which is built once. formFields() splits raw input first and decodes
 * the pieces afterwards, while barChart() escapes its texts as it puts them into markup. The class
 * names barChart() writes must match the selectors in stylesheet(), or the charts lose their
 * colours.
 */
#include "html.h"

#include <cstdio>

namespace server::html {

// Reads the input once and writes to a new string, so the ampersands it adds are not escaped
// again. Calling it twice on the same text does change it: "<" becomes "&lt;" and then "&amp;lt;".
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Works on bytes, so a UTF-8 "é" becomes "%C3%A9" and a space becomes "%20". A slash is encoded
// too, so pass one path segment at a time, not a whole path.
std::string urlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps c >> 4 between 0 and 15; a negative char would index outside the
    // digit table.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {
// Returns -1 for anything that is not a hex digit, which formDecode() uses to recognise a broken
// escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass, so "%2541" becomes "%41" and not "A". A percent sign without two hex digits
// after it stays as it is: "100%" is returned unchanged.
std::string formDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

// Splitting comes before decoding, so an encoded "%26" or "%3D" inside a value stays data and does
// not separate fields. For example "a=1&a=2&b&=x" gives a as "1" and b as an empty string, and the
// part without a name is dropped.
std::map<std::string, std::string> formFields(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        const auto amp = text.find('&');
        const auto pair = text.substr(0, amp);
        // Only the first equals sign separates, so "a=b=c" gives the value "b=c".
        const auto eq = pair.find('=');
        auto name = formDecode(pair.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::string() : formDecode(pair.substr(eq + 1));
        // try_emplace leaves an existing entry alone, where operator[] with assignment would let
        // the last value win.
        if (!name.empty()) out.try_emplace(std::move(name), std::move(value));
        // Needed for the loop to end: npos + 1 is 0, so remove_prefix would take nothing off the
        // last field.
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return out;
}

// Each bar gets a row of 28 units, so three bars make a height of 92. The id is written into the
// markup as given and must be a plain element id; titles, labels, texts and links are escaped
// here, so callers pass them unescaped.
std::string barChart(const std::string& id, const std::string& title, const std::string& description,
                     const std::vector<Bar>& bars) {
    // Label column, bar column, text after the bar; the viewBox scales with the page's width.
    constexpr int width = 640, labelWidth = 150, barWidth = 330, row = 28, barHeight = 18;
    const int height = static_cast<int>(bars.size()) * row + 8;
    std::string svg = "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "\" aria-labelledby=\"" + id + "-title " + id + "-desc\">";
    svg += "<title id=\"" + id + "-title\">" + escape(title) + "</title>";
    svg += "<desc id=\"" + id + "-desc\">" + escape(description) + "</desc>";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto& b = bars[i];
        const int y = static_cast<int>(i) * row + 4;
        // Keeps the bar inside its track when a share falls outside 0 to 1.
        const double value = b.value < 0 ? 0 : b.value > 1 ? 1 : b.value;
        char length[32];
        // A value of 0.78 gives a width of "257.4". After clamping the longest result is "330.0",
        // well within the buffer.
        std::snprintf(length, sizeof(length), "%.1f", value * barWidth);
        // The label is anchored at its end, 8 units left of the bar, so long labels grow to the
        // left and not over the bar.
        std::string item = "<text class=\"label\" x=\"" + std::to_string(labelWidth - 8) + "\" y=\"" +
                           std::to_string(y + 14) + "\" text-anchor=\"end\">" + escape(b.label) + "</text>";
        item += "<rect class=\"track\" x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y) +
                "\" width=\"" + std::to_string(barWidth) + "\" height=\"" + std::to_string(barHeight) +
                "\"/>";
        // Drawn after the track because SVG paints later elements on top; in the other order the
        // track would hide the bar.
        item += "<rect class=\"bar\" x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y) +
                "\" width=\"" + length + "\" height=\"" + std::to_string(barHeight) + "\"/>";
        item += "<text class=\"value\" x=\"" + std::to_string(labelWidth + barWidth + 8) + "\" y=\"" +
                std::to_string(y + 14) + "\">" + escape(b.text) + "</text>";
        // The link wraps the whole row, so label and value can be clicked too, and the
        // stylesheet's hover and focus rules find the bar inside it. The href must already be
        // URL-encoded; escape() only makes it fit the attribute.
        if (!b.href.empty()) item = "<a href=\"" + escape(b.href) + "\">" + item + "</a>";
        svg += item;
    }
    return svg + "</svg>";
}

// The returned reference stays valid until the program ends, and the first call builds the string
// even when several threads arrive together.
const std::string& stylesheet() {
    static const std::string css =
        R"(:root{color-scheme:light;--ink:#1b1b1b;--muted:#4a4a4a;--line:#c8c8c8;--link:#0b4f9c;--bar:#1f5fa8;--track:#e6ebf2;--bad:#9b1c1c;--good:#1d6b2f}
*{box-sizing:border-box}
body{margin:0;font:1rem/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;color:var(--ink);background:#fff}
a{color:var(--link)}
a:focus-visible,button:focus-visible,input:focus-visible,select:focus-visible{outline:3px solid #e09b00;outline-offset:2px}
.skip{position:absolute;left:-999px;top:0;background:#fff;padding:.5rem}
.skip:focus{left:.5rem}
header{display:flex;flex-wrap:wrap;gap:.5rem 1.5rem;align-items:center;justify-content:space-between;padding:.5rem 1rem;border-bottom:1px solid var(--line);background:#f5f7fa}
header nav ul{display:flex;gap:1rem;list-style:none;margin:0;padding:0}
header form{display:flex;gap:.5rem;align-items:center;margin:0}
main{max-width:64rem;margin:0 auto;padding:1rem}
h1{font-size:1.6rem;margin:.5rem 0 1rem}
h2{font-size:1.25rem;margin:1.5rem 0 .5rem}
.scroll{overflow-x:auto;max-width:100%}
table{border-collapse:collapse;margin:.5rem 0 1rem;min-width:20rem}
caption{text-align:left;font-weight:600;padding:.25rem 0}
th,td{border-bottom:1px solid var(--line);padding:.35rem .6rem;text-align:left;vertical-align:top}
td.num,th.num{text-align:right;font-variant-numeric:tabular-nums}
dl.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(9rem,1fr));gap:.5rem;margin:.5rem 0 1rem}
dl.figures div{border:1px solid var(--line);border-radius:4px;padding:.5rem}
dl.figures dt{color:var(--muted);font-size:.9rem}
dl.figures dd{margin:0;font-size:1.3rem;font-weight:600}
form.filters{display:flex;flex-wrap:wrap;gap:.75rem;align-items:flex-end;margin:0 0 1rem}
form.filters div,form.signin div{display:flex;flex-direction:column}
label{font-weight:600}
input,select,button{font:inherit;padding:.35rem .5rem;border:1px solid #767676;border-radius:4px;background:#fff;color:var(--ink)}
button{background:var(--bar);color:#fff;border-color:var(--bar);cursor:pointer}
button.danger{background:var(--bad);border-color:var(--bad)}
form.signin{display:flex;flex-direction:column;gap:.75rem;max-width:20rem}
.message{border-left:4px solid var(--bar);background:#eef3fa;padding:.5rem .75rem}
.error{border-left-color:var(--bad);background:#fbeeee}
.right{color:var(--good);font-weight:600}
.wrong{color:var(--bad);font-weight:600}
.chart{width:100%;max-width:40rem;height:auto;display:block;margin:.5rem 0 1rem}
.chart .bar{fill:var(--bar)}
.chart .track{fill:var(--track)}
.chart text{fill:var(--ink);font-size:14px}
.chart a:focus .bar,.chart a:hover .bar{fill:#0b3a73}
.downloads{display:flex;flex-wrap:wrap;gap:1rem;list-style:none;padding:0}
@media (max-width:40rem){main{padding:.5rem}h1{font-size:1.35rem}th,td{padding:.3rem .4rem}}
)";
    return css;
}

} // namespace server::html
