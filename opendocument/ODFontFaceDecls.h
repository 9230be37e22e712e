#pragma once

#include "ODObject.h"

#include <QHash>

#include <vector>

class ODFontFace;

// "office:font-face-decls": one face per font family, in order of first use.
class ODFontFaceDecls : public ODObject {
public:
    ODFontFaceDecls();
    ~ODFontFaceDecls() override;

    const std::vector<Ref<ODFontFace>>& fontFaces() const { return m_fontFaces; }
    // The face that is in the list afterwards: the first equal one, or the given face.
    Ref<ODFontFace> addFontFace(const Ref<ODFontFace>& face);

private:
    std::vector<Ref<ODFontFace>> m_fontFaces;
    QHash<QString, ODFontFace*> m_byName;
};
