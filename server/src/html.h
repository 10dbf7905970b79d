// Small pieces of the dashboard's pages: escaping, form and query decoding, bar charts as SVG and the
// stylesheet. Every text from outside (names, platforms, file contents) goes through escape().
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace server::html {

// Text safe inside an element or a double-quoted attribute.
std::string escape(std::string_view text);
// A URL path segment or query value: everything but unreserved characters as %XX.
std::string urlEncode(std::string_view text);
// application/x-www-form-urlencoded fields (also a URL's query); a repeated name keeps its first value.
std::map<std::string, std::string> formFields(std::string_view text);

struct Bar {
    std::string label;
    double value = 0; // 0 to 1 of the bar's full length
    std::string text; // shown at the bar's end, e.g. "7 of 9 (78 %)"
    std::string href; // the bar links here when set
};

// A horizontal bar chart with an accessible name (`title`) and description; `id` makes its element
// ids unique in the page. Colours come from the stylesheet's classes.
std::string barChart(const std::string& id, const std::string& title, const std::string& description,
                     const std::vector<Bar>& bars);

// The stylesheet served at static/dashboard.css.
const std::string& stylesheet();

} // namespace server::html
