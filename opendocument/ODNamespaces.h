#pragma once

#include <QStringList>

class ODXMLElement;

// Adds an "xmlns:<prefix>" attribute with the published namespace name for each prefix,
// in the order given.
void declareNamespaces(ODXMLElement* element, const QStringList& prefixes);
