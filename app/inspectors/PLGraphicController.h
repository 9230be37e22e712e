#pragma once

#include "PLBasisController.h"
#include "RefCounted.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class PLColorWell;
class PLLengthField;
class PLStylePreview;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDial;
class QPushButton;
class QStackedWidget;
class TSGraphicObject;
class TSStyle;

// The Graphic pane: the look of what is selected. For cells it sets or removes the
// background and draws border lines of a chosen style and colour, through the document's
// cell format commands. For graphics it sets the fill colour, the outline, the drop shadow
// and the opacity, writing each value by key path on every selected graphic with the old
// value on the workbook's undo stack. The undo records hold the document and the graphic,
// never the pane, so they outlive a closed panel.
class PLGraphicController : public PLBasisController {
    Q_OBJECT
public:
    PLGraphicController();
    ~PLGraphicController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void updateContent() override;
    // The cells' looks or the graphics' looks, by what is selected.
    QString editCommand() const override;
    void close() override;

    // --- Keys. A graphic setter does nothing without graphics; a cell setter runs the
    // document's command, which names its own undo.
    QString fillType();
    bool canHaveFill() const;
    // Cells: the styles' common background; graphics: their common colour; the clear colour
    // when they differ, none has one or nothing is selected.
    QColor fillColor() const;
    void setFillColor(const QColor& color);
    // Some selected cell has a background of its own to remove.
    bool isNoFill() const;
    void setNoFill(bool ignored = true);
    // 0: the outline page (graphics), 1: the cell border page.
    int strokeTab() const;
    // The title of the stroke item of the graphics' common stroke type ("1" solid).
    std::optional<QString> strokeType() const;
    void setStrokeType(const QString& title);
    std::optional<QColor> strokeColor() const;
    void setStrokeColor(const QColor& color);
    std::optional<float> strokeWidth() const;
    void setStrokeWidth(float width);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);
    bool canHaveShadow() const;
    // 1 all graphics have a shadow, 0 none (or cells), -1 mixed.
    int isShadow() const;
    // -1 (a click on the mixed box) moves the box on to its next state and takes that.
    void setShadow(int state);
    std::optional<QColor> shadowColor() const;
    void setShadowColor(const QColor& color);
    std::optional<int> shadowAngle() const;
    void setShadowAngle(int angle);
    std::optional<int> shadowOffset() const;
    void setShadowOffset(int offset);
    std::optional<int> shadowBlur() const;
    void setShadowBlur(int blur);
    // Percent.
    std::optional<float> shadowOpacity() const;
    void setShadowOpacity(double percent);
    bool canHaveOpacity() const;
    std::optional<float> opacity() const;
    void setOpacity(double percent);

    // Draws the line of the chosen border style in the border colour on the sides a segment
    // names (0 clears every side).
    void choosedBorder(int segment);
    QString stringForFillType(int index) const;
    int fillTypeFromString(const QString& title) const;

    // --- The primitives, with undo on the document's undo manager. A key path the graphic
    // cannot reach (an outline it has none of, a colour it does not keep) is left alone.
    static void setValueForKeyPath(PLDocument* document, const QVariant& value, const QString& keyPath, TSGraphicObject* graphic);
    static void setShadowOfGraphic(PLDocument* document, int state, TSGraphicObject* graphic);
    // What a graphic holds at a key path; invalid where it has nothing there.
    static QVariant valueForKeyPath(const TSGraphicObject* graphic, const QString& keyPath);

    // The controls, for tests and the panel.
    QComboBox* fillTypePopUp() const { return m_fillType; }
    PLColorWell* fillColorWell() const { return m_fillColor; }
    QPushButton* noFillButton() const { return m_noFill; }
    QStackedWidget* strokeTabView() const { return m_strokeTabs; }
    QComboBox* strokeTypeButton() const { return m_strokeType; }
    PLColorWell* strokeColorWell() const { return m_strokeColor; }
    PLLengthField* strokeWidthField() const { return m_strokeWidth; }
    QComboBox* borderTypeButton() const { return m_borderType; }
    PLColorWell* borderColorWell() const { return m_borderColorWell; }
    QButtonGroup* borderSegments() const { return m_borderSegments; }
    PLStylePreview* stylePreview() const { return m_stylePreview; }
    QCheckBox* shadowButton() const { return m_shadowButton; }
    PLColorWell* shadowColorWell() const { return m_shadowColor; }
    QDial* shadowAngleDial() const { return m_shadowAngleDial; }
    PLLengthField* shadowAngleField() const { return m_shadowAngle; }
    PLLengthField* shadowOffsetField() const { return m_shadowOffset; }
    PLLengthField* shadowBlurField() const { return m_shadowBlur; }
    PLLengthField* shadowOpacityField() const { return m_shadowOpacity; }
    PLLengthField* opacityField() const { return m_opacity; }

private:
    QList<TSStyle*> styles() const;
    std::optional<QColor> agreedFill() const;
    QList<Ref<TSGraphicObject>> graphics() const;
    bool cellStyleIsCurrent() const;
    // Every selected graphic gets the value, then the action is named.
    void setGraphicValue(const QVariant& value, const QString& keyPath, const char* undoName, bool refresh);
    // What the graphics with a shadow agree on at a shadow key path.
    std::optional<QVariant> agreedShadowValue(const QString& keyPath) const;
    std::optional<QVariant> agreedStrokeValue(const QString& keyPath) const;
    void contextChanged(int key);
    void buildStrokeTypes();
    void buildBorderTypes();
    void showStyle();

    QComboBox* m_fillType = nullptr;
    QPointer<PLColorWell> m_fillColor;
    QPushButton* m_noFill = nullptr;
    QStackedWidget* m_strokeTabs = nullptr;
    QComboBox* m_strokeType = nullptr;
    QPointer<PLColorWell> m_strokeColor;
    PLLengthField* m_strokeWidth = nullptr;
    QComboBox* m_borderType = nullptr;
    QPointer<PLColorWell> m_borderColorWell;
    QButtonGroup* m_borderSegments = nullptr;
    PLStylePreview* m_stylePreview = nullptr;
    QCheckBox* m_shadowButton = nullptr;
    QPointer<PLColorWell> m_shadowColor;
    QDial* m_shadowAngleDial = nullptr;
    PLLengthField* m_shadowAngle = nullptr;
    PLLengthField* m_shadowOffset = nullptr;
    PLLengthField* m_shadowBlur = nullptr;
    PLLengthField* m_shadowOpacity = nullptr;
    PLLengthField* m_opacity = nullptr;
    QColor m_borderColor = Qt::black;
    std::optional<QString> m_fillTypeCache;
    QMetaObject::Connection m_contextConnection;
    bool m_refreshing = false;
    bool m_closed = false;
};
