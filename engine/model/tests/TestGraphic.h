/*
 * Both setters make their change inside the lambda handed to changeValueForKey, while copying and
 * decoding write the members directly. Decoding by class name depends on registerForDecoding,
 * whose factory supplies a default object that initWithCoder then fills.
 */
#pragma once

// A graphic object for the sheet's graphic list and archive: visible flag, frame and page,
// archived under "visible" and "frame".

#include "ArchivedForms.h"
#include "TSGraphicObject.h"

#include <QRectF>

class TestGraphic : public TSGraphicObject {
public:
    explicit TestGraphic(const QRectF& frame = {}) : m_frame(frame) {}

    bool isVisible() const override { return m_visible; }
    void setVisible(bool visible)
    {
        changeValueForKey(visibleKey(), [&] { m_visible = visible; });
    }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame)
    {
        changeValueForKey(frameKey(), [&] { m_frame = frame; });
    }
    QSizeF page() const override { return {0, 0}; }
    Ref<TSGraphicObject> copy() const override
    {
        // The constructor takes just the frame, so the flag is carried over separately; without
        // that line the copy of a hidden graphic would be visible.
        auto graphic = makeRef<TestGraphic>(m_frame);
        graphic->m_visible = m_visible;
        return graphic;
    }

    QString archiveClassName() const override { return QStringLiteral("TestGraphic"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encodeBool(m_visible, QStringLiteral("visible"));
        coder.encodePropertyList(QVariantList{m_frame.x(), m_frame.y(), m_frame.width(), m_frame.height()},
                                 QStringLiteral("frame"));
    }
    void initWithCoder(KeyedUnarchiver& coder) override
    {
        m_visible = coder.decodeBool(QStringLiteral("visible"));
        const QVariantList f = coder.decodePropertyList(QStringLiteral("frame")).toList();
        // The frame is read back in the order it was written: x, y, width, height. A list of
        // another length, such as the empty one an invalid variant converts to, leaves the current
        // frame untouched.
        if (f.size() == 4)
            m_frame = QRectF(f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble());
    }
    static void registerForDecoding()
    {
        // A repeated call finds the name registered and does nothing.
        if (!KeyedUnarchiver::isRegistered(QStringLiteral("TestGraphic")))
            KeyedUnarchiver::registerClass(QStringLiteral("TestGraphic"), []() -> Codable* { return new TestGraphic; });
    }

private:
    bool m_visible = true;
    QRectF m_frame;
};
