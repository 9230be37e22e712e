/*
 * Provides one spelling window for the whole process that follows one document at a time.
 * showForDocument subscribes to that document's PLSpellingCommands, whose signal fills the word
 * label, and the Find Next and Ignore buttons send their work back through the document's perform.
 */
#include "PLSpellingPanel.h"

#include "PLDocument.h"
#include "PLLocalizedFormat.h"
#include "PLSpellingCommands.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PLSpellingPanel* PLSpellingPanel::shared()
{
    // The pointer turns null if the panel is destroyed, and the next call then builds a new one.
    static QPointer<PLSpellingPanel> panel;
    if (!panel)
        panel = new PLSpellingPanel();
    return panel;
}

PLSpellingPanel::PLSpellingPanel()
{
    setWindowTitle(PLLocalizedString(QStringLiteral("Spelling")));
    // An open panel does not keep the application running after its other windows have closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_word = new QLabel(this);
    m_word->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_word->font();
    bold.setBold(true);
    m_word->setFont(bold);
    m_findNext = new QPushButton(PLLocalizedString(QStringLiteral("Find Next")), this);
    m_ignore = new QPushButton(PLLocalizedString(QStringLiteral("Ignore")), this);
    auto* close = new QPushButton(PLLocalizedString(QStringLiteral("Close")), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ignore);
    buttons->addStretch(1);
    buttons->addWidget(m_findNext);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Not in the dictionary:")), this));
    layout->addWidget(m_word);
    layout->addLayout(buttons);
    m_findNext->setDefault(true);

    connect(m_findNext, &QPushButton::clicked, this, [this] {
        // The action holds its own copy of the document pointer, so a later switch of the panel
        // does not redirect it.
        if (m_document)
            m_document->perform([document = m_document] { PLSpellingCommands::of(document)->checkSpelling(); });
    });
    connect(m_ignore, &QPushButton::clicked, this, [this] {
        if (!m_document)
            return;
        const QString word = m_word->text();
        m_document->perform([document = m_document, word] {
            // Ignored first, so that the check that follows already passes over the word.
            PLSpellingCommands::of(document)->ignoreSpelling(word);
            PLSpellingCommands::of(document)->checkSpelling();
        });
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    updateSpellingPanelWithMisspelledWord(QString());
}

void PLSpellingPanel::showForDocument(PLDocument* document)
{
    if (m_document != document) {
        // Drops the former document's signal, so its words no longer reach the panel; for the same
        // document the connection stays and is not doubled.
        disconnect(m_connection);
        m_document = document;
        if (document)
            m_connection = connect(PLSpellingCommands::of(document), &PLSpellingCommands::misspelledWordChanged, this,
                                   &PLSpellingPanel::updateSpellingPanelWithMisspelledWord);
    }
    show();
    raise();
}

void PLSpellingPanel::updateSpellingPanelWithMisspelledWord(const QString& word)
{
    m_word->setText(word);
    m_ignore->setEnabled(!word.isEmpty());
}
