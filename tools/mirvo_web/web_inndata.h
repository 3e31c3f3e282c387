// Reading the JSON of a request: the size and depth limits, the fields a
// request may carry, a loan's input as the library's input text, result
// identifiers, and dates in the service's form ("YYYY-MM-DD") and the
// library's ("DD.MM.YYYY"). Every failure is EForesporsel with status 400
// and a Norwegian message; nothing here touches the library.
#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo::tools {

// Members keep their order: answers read as the request and the plan's columns.
using TJson = nlohmann::ordered_json;

// Nesting deeper than this is refused before the text is parsed.
inline constexpr int kMaksDybde = 16;

// The body as one JSON object. Refuses a text that is not UTF-8 JSON, is
// nested deeper than kMaksDybde, or is not an object.
TJson lesObjekt(std::string_view kropp);

// Refuses a member of `objekt` that is not one of `tillatte`.
void kunFelter(const TJson& objekt, std::initializer_list<std::string_view> tillatte, std::string_view hvor);

// The member, or null when it is missing.
const TJson& felt(const TJson& objekt, std::string_view navn);

// A loan's input: an object of NAME: value pairs (numbers, texts, true/false,
// null for a field left out; dates as "YYYY-MM-DD" or "DD.MM.YYYY"), or the
// library's own input text "NAME=value;...". A value that would change the
// structure of the input text (";", "=", a line break, a NUL) is refused.
std::u16string laanInndata(const TJson& inndata, std::string_view hvor = "inndata");

// The value of a field in a loan's input text ("RNTSATS"), empty when absent.
std::u16string inndataVerdi(std::u16string_view tekst, std::u16string_view navn);

// A list of result identifiers (plain names, at most 64); `standard` when missing.
std::vector<std::string> resultatIder(const TJson& liste, std::vector<std::string> standard);

// A whole number in [min, max]; `standard` when the member is missing.
int heltall(const TJson& verdi, int min, int max, int standard, std::string_view hvor);

// "DD.MM.YYYY" -> "YYYY-MM-DD"; any other text is returned unchanged.
std::string isoDato(std::string_view tekst);

// A result text of the library as a JSON value: a number as a number (the
// library writes "," or "." as decimal sign and no grouping in raw output),
// a date as "YYYY-MM-DD", anything else as a text; an empty text is null.
TJson resultatVerdi(std::u16string_view tekst);

}  // namespace mirvo::tools
