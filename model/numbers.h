// Reading numbers out of text, shared by the scene, mesh and style readers.
#pragma once

// The decimal number at start, as std::from_chars reads one (digits,
// fraction, exponent, "inf", "nan"; no leading '+', no hex forms). A number
// beyond double becomes +-infinity, one below its smallest 0. Sets *stop past
// the number (start when there is none, and the result is then 0).
double decimalPrefix(const char* start, const char* end, const char** stop = nullptr);
