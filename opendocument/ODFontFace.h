#pragma once

#include "ODObject.h"

// "style:font-face": one font family that cell styles name.
class ODFontFace : public ODObject {
public:
    explicit ODFontFace(const QString& name);

    QString styleName() const;
    void setStyleName(const QString& name);

    // Faces of the same class with as many attributes and the same name are equal.
    bool isEqual(const ODFontFace& other) const;
};
