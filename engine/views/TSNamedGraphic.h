#pragma once

#include "TSGraphicObject.h"

class TSResource;

// A graphic that shows an embedded file of the workbook (a picture or a PDF page), under the
// name of the file it was made from. The file's bytes live once in the resource store.
class TSNamedGraphic : public TSGraphicObject {
public:
    // A PDF graphic for data that starts with "%PDF-1.", an image graphic otherwise (also
    // when the PDF cannot be read).
    static Ref<TSNamedGraphic> graphicObjectNamed(const QString& name, TSResource* resource);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    TSResource* resource() const { return m_resource.get(); }
    void setResource(TSResource* resource);

    QString fileInfo() const override { return m_name; }
    bool canHaveStroke() const override { return true; }
    bool canFlipHorizontally() const override { return true; }
    bool canFlipVertically() const override { return true; }

    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    TSNamedGraphic();
    ~TSNamedGraphic() override;
    void copyGraphicTo(TSGraphicObject* copy) const override;

private:
    QString m_name;
    Ref<TSResource> m_resource;
};
