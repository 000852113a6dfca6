/*
 * Compares file names and other texts by the rules of the user's locale, either directly or
 * through sort keys made once per text. Every comparison and key goes through collators(), which
 * keeps one case-sensitive and one case-blind collator and builds them again when the locale's
 * name has changed. Texts are decoded as file names first, so both routes see the same characters.
 */
#include "platform/Collation.h"

#include "platform/LocaleFormats.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <memory>

namespace tarnvell::platform {

namespace {

struct Collators {
    QString localeName;
    QCollator caseSensitive;
    QCollator caseBlind;
};

std::unique_ptr<Collators>& cached()
{
    static std::unique_ptr<Collators> collators;
    return collators;
}

// The reference stays good only until the pair is replaced, by a later call under another locale
// or by resetCollation.
Collators& collators()
{
    const QLocale locale = userLocale();
    std::unique_ptr<Collators>& current = cached();
    if (!current || current->localeName != locale.name()) {
        current = std::make_unique<Collators>(
            Collators{locale.name(), QCollator(locale), QCollator(locale)});
        current->caseSensitive.setCaseSensitivity(Qt::CaseSensitive);
        current->caseSensitive.setNumericMode(false);
        current->caseBlind.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *current;
}

// fromRawData borrows the bytes without copying them, which is enough because decodeName returns a
// string of its own before text can go away.
QString decoded(const std::string& text)
{
    return QFile::decodeName(QByteArray::fromRawData(text.data(),
                                                     static_cast<qsizetype>(text.size())));
}

// Folds a comparison result of any size to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

int AnsiCompareStr(const std::string& a, const std::string& b)
{
    return sign(collators().caseSensitive.compare(decoded(a), decoded(b)));
}

int compareCaseBlind(const std::string& a, const std::string& b)
{
    return sign(collators().caseBlind.compare(decoded(a), decoded(b)));
}

// Compare a key only with keys made for the same caseSensitive value and locale; the two collators
// order texts differently.
QCollatorSortKey collationKey(const std::string& text, bool caseSensitive)
{
    Collators& c = collators();
    return (caseSensitive ? c.caseSensitive : c.caseBlind).sortKey(decoded(text));
}

std::vector<QCollatorSortKey> collationKeys(const std::vector<std::string>& texts,
                                            bool caseSensitive, const KeepAlive& keepAlive)
{
    Collators& c = collators();
    const QCollator& collator = caseSensitive ? c.caseSensitive : c.caseBlind;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) {
        keys.push_back(collator.sortKey(decoded(text)));
        // Called after each full 256 keys: 600 texts give two calls, at 256 and 512.
        if (keepAlive && keys.size() % 256 == 0)
            keepAlive();
    }
    return keys;
}

// The next comparison or key builds both collators anew, even when the locale's name is the same.
void resetCollation()
{
    cached().reset();
}

} // namespace tarnvell::platform
