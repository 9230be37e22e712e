#pragma once

#include "PLBasisController.h"
#include "PLColorWell.h"

#include <QList>
#include <QPointer>
#include <optional>


class PLLengthField;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPushButton;
class TSStyle;

// The Text pane: how the selected cells lay out and colour their text. Alignment, line break
// and colour are set by the pane from the selection's styles; the insets and the spelling
// language are bound properties. Every change goes through the current document's cell
// format commands.
class PLTextController : public PLBasisController {
    Q_OBJECT
public:
    PLTextController();
    ~PLTextController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void close() override;

    // --- Bound properties: the value all selected styles agree on, in points; nothing when
    // they differ or nothing is selected.
    std::optional<float> topInset() const;
    std::optional<float> bottomInset() const;
    std::optional<float> leftInset() const;
    std::optional<float> rightInset() const;
    void setTopInset(float points);
    void setBottomInset(float points);
    void setLeftInset(float points);
    void setRightInset(float points);
    // The agreed spelling language ("en_US"); the first item's title ("None") when no style
    // has one; nothing when they differ.
    std::optional<QString> language() const;
    // An empty language clears it.
    void setLanguage(const QString& language);

    // --- The controls the pane sets itself
    void updateInspectorWithStyles(const QList<TSStyle*>& styles);
    // The actions of the controls (also what a test clicks).
    void setHorizontalAlignment(QAbstractButton* segment);
    void setVerticalAlignment(QAbstractButton* segment);
    void setAutomaticLineBreak();
    void choosedForegroundColor();
    void automaticForegroundColor();
    void measurementUnitsChanged();

    // The controls, for tests and the panel.
    QButtonGroup* horizontalAlignmentControl() const { return m_horizontal; }
    QButtonGroup* verticalAlignmentControl() const { return m_vertical; }
    QCheckBox* automaticLineBreakButton() const { return m_lineBreak; }
    PLColorWell* foregroundColorWell() const { return m_colorWell; }
    PLLengthField* topInsetField() const { return m_insets[0]; }
    PLLengthField* bottomInsetField() const { return m_insets[1]; }
    PLLengthField* leftInsetField() const { return m_insets[2]; }
    PLLengthField* rightInsetField() const { return m_insets[3]; }
    QComboBox* languagePopUpButton() const { return m_language; }

private:
    QList<TSStyle*> styles() const;
    std::optional<float> agreedInset(float (TSStyle::*inset)() const) const;
    void setInset(int side, float points);
    void buildPopUps();
    void setFormatter();
    void styleChanged();

    QButtonGroup* m_horizontal = nullptr;
    QButtonGroup* m_vertical = nullptr;
    QCheckBox* m_lineBreak = nullptr;
    QPointer<PLColorWell> m_colorWell;
    QPushButton* m_automaticColor = nullptr;
    PLLengthField* m_insets[4] = {};
    QComboBox* m_language = nullptr;
    QMetaObject::Connection m_contextConnection;
    bool m_updateInspector = false;
    bool m_closed = false;
};
