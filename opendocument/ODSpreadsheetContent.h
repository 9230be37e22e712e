#pragma once

#include "ODContent.h"

#include <vector>

class ODAutomaticStyles;
class QDate;
class ODFontFaceDecls;
class ODTable;

// The content of a spreadsheet: font faces, automatic styles and the tables of
// "office:spreadsheet".
class ODSpreadsheetContent : public ODContent {
public:
    ODSpreadsheetContent();
    ~ODSpreadsheetContent() override;

    ODFontFaceDecls* fontFaceDecls() const { return m_fontFaceDecls.get(); }
    // The root goes in just before "office:body".
    void setFontFaceDecls(const Ref<ODFontFaceDecls>& fontFaceDecls);
    ODAutomaticStyles* automaticStyles() const { return m_automaticStyles.get(); }
    void setAutomaticStyles(const Ref<ODAutomaticStyles>& automaticStyles);

    // The day that serial number 0 stands for, when it is not the format's default of
    // 1899-12-30: "table:calculation-settings" before the tables.
    void setNullDate(const QDate& date);

    const std::vector<Ref<ODTable>>& tables() const { return m_tables; }
    // A new table named "Sheet<n>", n counting from 1; the content owns it.
    ODTable* addTable();
    void addTable(const Ref<ODTable>& table);

    void compileStyles(ODStyles* styles) override;
    void compileContent() override;
    // The tables whose rows come from a row source.
    std::vector<std::pair<const ODXMLElement*, ODXMLDocumentWriter::Filler>> streamedElements() override;

private:
    void insertBeforeBody(ODXMLElement* element);

    Ref<ODFontFaceDecls> m_fontFaceDecls;
    Ref<ODAutomaticStyles> m_automaticStyles;
    std::vector<Ref<ODTable>> m_tables;
};
