#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

class Hunspell;

// The process's spell checker over hunspell dictionaries. Each workbook takes a document
// tag; words the user tells it to ignore belong to that tag only.
class TSSpellChecker {
public:
    static TSSpellChecker& shared();
    ~TSSpellChecker();

    int uniqueSpellDocumentTag();
    void closeSpellDocumentWithTag(int tag);
    void ignoreWord(const QString& word, int tag);
    QStringList ignoredWords(int tag) const;
    void setIgnoredWords(const QStringList& words, int tag);

    // Whether a dictionary for the language ("en_US", "en-US" or "en") is installed.
    bool hasLanguage(const QString& language);
    // The languages of the installed dictionaries ("en_US"), each once, sorted; the first
    // folder that has a language wins.
    QStringList availableLanguages() const;
    // The first misspelled word at or after `start`, without wrapping around: {location,
    // length}, or {-1, 0} when there is none or no dictionary for the language.
    std::pair<int, int> checkSpellingOfString(const QString& text, int start, const QString& language, int tag);

    // Folders searched for <language>.aff and .dic, in order (tests may add their own).
    QStringList dictionaryFolders() const { return m_folders; }
    void setDictionaryFolders(const QStringList& folders);

private:
    TSSpellChecker();
    Hunspell* dictionaryFor(const QString& language);
    bool isCorrect(Hunspell* dictionary, const QString& word) const;

    QStringList m_folders;
    std::unordered_map<std::string, std::unique_ptr<Hunspell>> m_dictionaries;
    QSet<QString> m_missing;
    QHash<int, QStringList> m_ignored;
    int m_nextTag = 1;
};
