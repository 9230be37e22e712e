#pragma once

#include <QString>

// The text with the five XML special characters replaced by their entities (the
// ampersand first, so "&lt;" becomes "&amp;lt;"); the text itself when it holds none.
// The writer's own serialisation escapes on its own and does not use this.
QString stringWithEncodedEntities(const QString& text);
