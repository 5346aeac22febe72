#pragma once

#include <QString>

#include <optional>

// The four ways readers turn a stored text into the value they need. None of
// them fails: text that cannot be converted gives the "off" / zero value.
namespace qb {

// The text as a number (C locale, surrounding spaces allowed); nothing when it
// is not one. The flag test and the three-way reading of "SavePath" use it.
std::optional<double> strictNumber(const QString& text);

// Flag test: the text as a number (C locale, surrounding spaces allowed) is on only
// when it equals 1 exactly ("1", "1.0", " 1"). Every other number ("0", "-1", "2")
// and every text that is not a number ("", "abc", "1x") is off.
bool flagTest(const QString& text);

// State of a check box: 1 (checked) exactly when flagTest() is on, 0 for everything
// else, including other numbers and text that is not a number, so a check box
// always shows what the program does with the flag.
int checkBoxState(const QString& text);

// Lenient number: qb::leadingNumber, the one reader of numbers people typed.
double lenientNumber(const QString& text);

// 32-bit float (C locale, surrounding spaces allowed). Text that is not a number,
// or a number outside the float range, infinity or NaN, gives 0.
float floatSetting(const QString& text);

} // namespace qb
