#include "TSSpellChecker.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBoundaryFinder>

#include <hunspell/hunspell.hxx>

namespace {

bool hasLetter(QStringView word)
{
    for (QChar c : word)
        if (c.isLetter())
            return true;
    return false;
}

} // namespace

TSSpellChecker& TSSpellChecker::shared()
{
    static TSSpellChecker checker;
    return checker;
}

TSSpellChecker::TSSpellChecker()
    : m_folders{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts")}
{
}

TSSpellChecker::~TSSpellChecker() = default;

int TSSpellChecker::uniqueSpellDocumentTag()
{
    return m_nextTag++;
}

void TSSpellChecker::closeSpellDocumentWithTag(int tag)
{
    m_ignored.remove(tag);
}

void TSSpellChecker::ignoreWord(const QString& word, int tag)
{
    QStringList& words = m_ignored[tag];
    if (!words.contains(word))
        words.append(word);
}

QStringList TSSpellChecker::ignoredWords(int tag) const
{
    return m_ignored.value(tag);
}

void TSSpellChecker::setIgnoredWords(const QStringList& words, int tag)
{
    m_ignored.insert(tag, words);
}

void TSSpellChecker::setDictionaryFolders(const QStringList& folders)
{
    m_folders = folders;
    m_dictionaries.clear();
    m_missing.clear();
}

bool TSSpellChecker::hasLanguage(const QString& language)
{
    return dictionaryFor(language) != nullptr;
}

QStringList TSSpellChecker::availableLanguages() const
{
    QStringList languages;
    for (const QString& folder : std::as_const(m_folders)) {
        const QDir dir(folder);
        for (const QFileInfo& aff : dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable)) {
            const QString language = aff.completeBaseName();
            // Hyphenation and thesaurus files share the folder; a dictionary has both halves.
            if (language.isEmpty() || languages.contains(language) || !dir.exists(language + QStringLiteral(".dic")))
                continue;
            languages.append(language);
        }
    }
    languages.sort();
    return languages;
}

Hunspell* TSSpellChecker::dictionaryFor(const QString& language)
{
    QString name = language;
    name.replace(u'-', u'_');
    if (name.isEmpty() || m_missing.contains(name))
        return nullptr;
    auto found = m_dictionaries.find(name.toStdString());
    if (found != m_dictionaries.end())
        return found->second.get();
    // A bare language takes the first installed region of it ("en" finds en_US).
    QStringList candidates{name};
    if (!name.contains(u'_'))
        candidates << name + QStringLiteral("_US") << name + u'_' + name.toUpper();
    for (const QString& folder : std::as_const(m_folders)) {
        for (const QString& candidate : std::as_const(candidates)) {
            const QString aff = folder + u'/' + candidate + QStringLiteral(".aff");
            const QString dic = folder + u'/' + candidate + QStringLiteral(".dic");
            if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
                continue;
            auto dictionary = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
            Hunspell* result = dictionary.get();
            m_dictionaries.emplace(name.toStdString(), std::move(dictionary));
            return result;
        }
    }
    m_missing.insert(name);
    return nullptr;
}

bool TSSpellChecker::isCorrect(Hunspell* dictionary, const QString& word) const
{
    const QByteArray encodingName(dictionary->get_dic_encoding());
    QStringEncoder encoder(encodingName.constData());
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(word)) : word.toUtf8();
    if (encoder.isValid() && encoder.hasError())
        return true; // a word the dictionary cannot even write is not its to judge
    return dictionary->spell(bytes.toStdString());
}

std::pair<int, int> TSSpellChecker::checkSpellingOfString(const QString& text, int start, const QString& language, int tag)
{
    Hunspell* dictionary = dictionaryFor(language);
    if (!dictionary || start < 0 || start >= text.size())
        return {-1, 0};
    const QStringList ignored = m_ignored.value(tag);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(start);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    int wordStart = -1;
    for (int position = finder.position(); position >= 0; position = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        if (reasons & QTextBoundaryFinder::StartOfItem)
            wordStart = position;
        if ((reasons & QTextBoundaryFinder::EndOfItem) && wordStart >= 0) {
            const QStringView word = QStringView(text).mid(wordStart, position - wordStart);
            const int found = wordStart;
            wordStart = -1;
            if (found < start || !hasLetter(word) || ignored.contains(word.toString()))
                continue;
            if (!isCorrect(dictionary, word.toString()))
                return {found, int(word.size())};
        }
    }
    return {-1, 0};
}
