// Browser definitions as settings lines: splitting, quoting and the default mark.
#pragma once

#include <QString>
#include <QStringList>

class TIniFile;

// A browser definition as one settings line: the name, a comma, the program
// path in double quotes, and ",Default" on the default browser's line.
namespace BrowserLine {

inline constexpr QLatin1StringView kDefaultMarker {"Default"};

// Splits a line into fields: comma-delimited, nothing trimmed, a field that
// begins with a double quote runs to its closing quote (a doubled quote inside
// stands for one). An empty line has no field; a final comma adds an empty one.
QStringList Split(const QString& line);

// Field 0 is the name, field 1 the program path; a line with fewer fields
// defines no browser.
bool DefinesBrowser(const QStringList& fields);
// Whether field 2 marks the line as the default browser's.
bool IsDefault(const QStringList& fields);

// The text in double quotes, inner quotes doubled, so that it splits back whole
// as one field.
QString Quote(const QString& text);

// The name as written at the start of a line: quoted only when it holds a comma
// or begins with a double quote, which would split it otherwise.
QString NameField(const QString& name);

// A whole line from the name and the already quoted path.
QString Compose(const QString& name, const QString& quotedPath, bool isDefault);

// The lines live in section "BROWSER" of the settings file: "Count" and the
// keys "Browser1" up to "Browser" + Count.
inline constexpr int kMaxCount = 1000; // a damaged Count cannot stall every showing
int ReadCount(const TIniFile& ini); // 0 to kMaxCount
QString ReadLine(const TIniFile& ini, int number); // empty when missing
void WriteCount(TIniFile& ini, int count);
void WriteLine(TIniFile& ini, int number, const QString& line);

} // namespace BrowserLine
