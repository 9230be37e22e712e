#pragma once

#include "CKTextAttributes.h"
#include "CKTypes.h"
#include "ArchivedForms.h"
#include "KeyedArchiver.h"
#include "RefCounted.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <vector>

// Text attributes in chart archives are dictionaries {"NSFont", "NSColor"} of the platform's
// archived forms.

// The archiver recognises objects by address, so the forms made while encoding are kept
// in `keep` (owned by the encoded object) until the archive is finished.
QVariant archivedTextAttributes(const CKTextAttributes& attributes, std::vector<Ref<RefCounted>>& keep);
CKTextAttributes textAttributesFromArchive(const QVariant& value);

// A number of an archive as a value; anything else (the null marker, $null, or whatever a
// damaged file holds) is a missing value.
CKValue numberFromArchive(const QVariant& value);

