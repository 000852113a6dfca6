#pragma once

#include "platform/KeepAlive.h"

#include <QCollatorSortKey>

#include <string>
#include <vector>

namespace tarnvell::platform {

// The case-sensitive locale comparison of two byte-string texts: negative, 0 or
// positive; only the sign counts.
int AnsiCompareStr(const std::string& a, const std::string& b);

// The list control's own order: the same collation with case ignored.
int compareCaseBlind(const std::string& a, const std::string& b);

// A sort key for comparing many texts quickly: key(a).compare(key(b)) has the
// sign of AnsiCompareStr (caseSensitive) or of compareCaseBlind.
QCollatorSortKey collationKey(const std::string& text, bool caseSensitive);
// The keys of many texts, in their order, the collator looked up once;
// keepAlive is called every few hundred texts.
std::vector<QCollatorSortKey> collationKeys(const std::vector<std::string>& texts,
                                            bool caseSensitive, const KeepAlive& keepAlive = {});

// Resets cached collators after the locale (QLocale::setDefault) changes.
void resetCollation();

} // namespace tarnvell::platform
