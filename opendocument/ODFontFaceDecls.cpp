#include "ODFontFaceDecls.h"

#include "ODFontFace.h"

ODFontFaceDecls::ODFontFaceDecls()
    : ODObject(QStringLiteral("office:font-face-decls"))
{
}

ODFontFaceDecls::~ODFontFaceDecls() = default;

Ref<ODFontFace> ODFontFaceDecls::addFontFace(const Ref<ODFontFace>& face)
{
    if (!face)
        return nullptr;
    // Equal faces share their name, so only a name already known needs a closer look.
    if (ODFontFace* known = m_byName.value(face->styleName())) {
        if (known->isEqual(*face))
            return Ref<ODFontFace>(known);
        for (const Ref<ODFontFace>& other : m_fontFaces)
            if (other->isEqual(*face))
                return other;
    }
    m_fontFaces.push_back(face);
    root()->addChild(Ref<ODXMLNode>(face->root()));
    if (!m_byName.contains(face->styleName()))
        m_byName.insert(face->styleName(), face.get());
    return face;
}
