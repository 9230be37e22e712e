#pragma once

#include <QString>

// Entity encoding for XML and HTML text. Only the five XML entities and the named
// entities of the German umlauts and sharp s are known; numeric references and every
// other entity pass through both directions unchanged.
namespace TSHTMLString {
// The text with &, ", ', < and > replaced by their entities (so no text can open markup or
// leave an attribute value), and with umlauts also ä ö ü Ä Ö Ü ß. A text that needs no
// change is returned as it is (shared, not copied).
QString stringWithEncodedHTMLEntities(const QString& string, bool umlauts);
// The text with the known entities replaced by their characters, in one pass: "&amp;lt;"
// gives "&lt;". A text without any known entity is returned as it is.
QString stringWithDecodedHTMLEntities(const QString& string);

// The characters that encoding replaces.
const QString& HTMLEntityCharacterSet();  // < > " ' &
const QString& umlautCharacterSet();      // ä ö ü Ä Ö Ü ß
} // namespace TSHTMLString

// Escaping for LaTeX text mode (cells of a tabular).
namespace TSLaTeXString {
// Every LaTeX special character of the text is written so that it prints as itself:
// \& \% \# \_ \{ \} \$, \textbackslash{}, \textasciicircum{} and \textasciitilde{}.
// No text stays active as LaTeX code.
QString stringWithEscapedLaTeXCharacters(const QString& string);

const QString& LaTeXSpecialCharacterSet();  // & $ % # _ { } ^ ~ and the backslash
} // namespace TSLaTeXString

namespace TSStringAdditions {
// Every occurrence of target (code-unit comparison) replaced; the text as it is when the
// target is empty or does not occur.
QString stringByReplacingOccurrencesOfString(const QString& string, const QString& target,
                                             const QString& replacement);
} // namespace TSStringAdditions
