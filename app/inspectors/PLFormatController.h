#pragma once

#include "PLBasisController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TSFormatter;
class TSStyle;

// The Format pane: how the selected cells turn their values into text. The kind of format,
// the region whose conventions it follows, and the settings of each kind, each read from
// what the selected cells' formats agree on; every change goes to the current document as
// a new format or one setting of each cell's own format.
class PLFormatController : public PLBasisController {
    Q_OBJECT
public:
    // The kinds, in the order of the kind pop-up.
    enum Kind { General, Number, Currency, Percent, Scientific, Date, CustomDate, Text, KindCount };

    PLFormatController();
    ~PLFormatController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void close() override;

    // --- Bound properties: the shown value, nothing where the cells differ or nothing counts.
    // The region's title: "Language (Region)", or the first item's title with none.
    QString formatRegion();
    // Item 0 (no region) or an item that carries a region's tag.
    void setFormatRegion(const QString& title);
    std::optional<QString> formatType();
    void setFormatType(const QString& title);
    QString numberPrefix() const;
    void setNumberPrefix(const QString& prefix);
    QString numberSuffix() const;
    void setNumberSuffix(const QString& suffix);
    std::optional<QString> numberSeparator() const;
    void setNumberSeparator(const QString& title);
    std::optional<double> numberDecimals() const;
    void setNumberDecimals(std::optional<double> decimals);
    std::optional<QString> numberNegativeFormat() const;
    void setNumberNegativeFormat(const QString& title);
    std::optional<QString> numberZeroFormat() const;
    void setNumberZeroFormat(const QString& title);
    QString currencySymbol() const;
    void setCurrencySymbol(const QString& symbol);
    std::optional<QString> dateStyle() const;
    void setDateStyle(const QString& title);
    std::optional<QString> timeStyle() const;
    void setTimeStyle(const QString& title);
    std::optional<QString> customDateAndTimeFormatString() const;
    void setCustomDateAndTimeFormatString(const QString& pattern);
    // The distinct patterns of the workbook's custom date formats, in its style order.
    QStringList customDateAndTimeFormats() const;

    // --- Actions
    // A region item of the menu: it becomes the shown region and every selected cell's.
    void changeRegion(QAction* item);
    // Opens the date format assistant on the document window; OK sets its pattern.
    void customFormatAssistant();

    // --- Lookups on the pop-ups
    int formatTypeFromString(const QString& title) const;
    QString stringForFormatType(int kind) const;
    int negativeFormatForString(const QString& title) const;
    QString stringForNegativeFormat(int code) const;
    int zeroFormatForString(const QString& title) const;
    QString stringForZeroFormat(int code) const;
    const QStringList& localeIdentifiers() const { return m_localeIdentifiers; }

    // --- The controls, for tests and the panel.
    QPushButton* formatRegionPopUp() const { return m_regionButton; }
    QMenu* formatRegionMenu() const { return m_regionMenu; }
    QAction* regionItem(int index) const;
    QComboBox* formatTypePopUp() const { return m_typePopUp; }
    QComboBox* numberSeparatorPopUp() const { return m_separatorPopUps[0]; }
    QComboBox* currencySeparatorPopUp() const { return m_separatorPopUps[1]; }
    QComboBox* negativeFormatPopUp(int kind) const;
    QComboBox* zeroFormatPopUp(int kind) const;
    QSpinBox* decimalsField(int kind) const;
    QLineEdit* prefixField() const { return m_prefix; }
    QLineEdit* suffixField() const { return m_suffix; }
    QLineEdit* currencySymbolField() const { return m_symbol; }
    QComboBox* dateFormatPopUp() const { return m_datePopUp; }
    QComboBox* timeFormatPopUp() const { return m_timePopUp; }
    QComboBox* customFormatField() const { return m_customField; }
    QPushButton* assistantButton() const { return m_assistantButton; }
    QStackedWidget* kindViews() const { return m_kindViews; }

private:
    QList<const TSFormatter*> formatters() const;
    void buildPopUps();
    void buildRegionMenu();
    void stylesChanged();
    void setValue(const QVariant& value, const QString& key);
    QString regionTitle(const QString& identifier) const;
    void setRegionItem(const QString& title, int tag);

    QPushButton* m_regionButton = nullptr;
    QMenu* m_regionMenu = nullptr;
    QAction* m_noRegion = nullptr;
    QAction* m_selectedRegion = nullptr;
    int m_selectedTag = 0;
    QComboBox* m_typePopUp = nullptr;
    QStackedWidget* m_kindViews = nullptr;
    QComboBox* m_separatorPopUps[2] = {};
    // Number, currency, percent, scientific.
    QComboBox* m_negativePopUps[4] = {};
    QSpinBox* m_decimals[4] = {};
    QComboBox* m_zeroPopUps[2] = {};
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_suffix = nullptr;
    QLineEdit* m_symbol = nullptr;
    QComboBox* m_datePopUp = nullptr;
    QComboBox* m_timePopUp = nullptr;
    QComboBox* m_customField = nullptr;
    QPushButton* m_assistantButton = nullptr;
    QStringList m_localeIdentifiers;
    std::optional<std::optional<QString>> m_formatType;
    QMetaObject::Connection m_contextConnection;
    bool m_updating = false;
    bool m_closed = false;
};
