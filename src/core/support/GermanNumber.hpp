#pragma once
// Numbers written in German notation for the user's eyes, whatever the process locale:
// decimal comma, no digit grouping, a hyphen-minus for negative values.
//
// Rounding to a number of decimal places works on the shortest decimal text that reads
// back as the same double (the text a person would write for it), half to even: 2.675
// with two places gives "2,68" and 0.125 gives "0,12". A result whose digits are all zero
// carries no sign ("0,00", not "-0,00").
//
// Values that are not finite have no digits; they are written "NaN", "∞" and "-∞".

#include <string>

namespace mosaro::germanNumber {

// Exactly `places` digits after the comma (no comma when `places` is 0 or less).
std::string decimal(double value, int places);
// Between 0 and `maxPlaces` digits after the comma: trailing zeros and a bare comma dropped.
std::string number(double value, int maxPlaces = 2);
// A whole number, rounded half away from zero (2.5 → "3", -2.5 → "-3").
std::string rounded(double value);
// A whole number, the fraction cut off towards zero (2.9 → "2", -2.9 → "-2").
std::string truncated(double value);

}  // namespace mosaro::germanNumber
