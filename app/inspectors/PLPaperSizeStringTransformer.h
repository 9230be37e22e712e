#pragma once

#include "ValueTransformer.h"

// "PaperSizeStringTransformer": a paper size in points as "20.99 cm x 29.70 cm" in the user's
// unit; one way only.
class PLPaperSizeStringTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    QVariant transformedValue(const QVariant& value) const override;
};
