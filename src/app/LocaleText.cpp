/*
 * Formats numbers and times for the window in the current QLocale. Numbers use the diagnostics
 * export's own rounding and spelling. Times go through formatFor, which builds and keeps one ICU
 * formatter per locale and key, and then through formatted, which turns the time into milliseconds
 * and lets ICU write it. When no formatter could be built, formatted falls back to Qt's short date
 * and time. exportLocale hands the same separator and short date-time to the export, so it writes
 * what the window shows.
 */
#include "app/LocaleText.hpp"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <QDateTime>
#include <QLocale>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace mosaro::app {

namespace {

// One formatter per locale and pattern: building one reads the locale's data. Main thread
// only, like every caller.
using Formats = std::map<std::string, std::unique_ptr<icu::DateFormat>>;

// The cache key puts the current locale's name before the caller's key, as in "de_DE|short", so a
// later locale change builds a new formatter rather than reusing the old one. Entries are never
// removed, and a null result from `make` is stored as well, so a failed build is not retried for
// that key.
icu::DateFormat* formatFor(const std::string& key, const std::function<icu::DateFormat*(const icu::Locale&)>& make) {
    static Formats formats;
    const std::string localeName = QLocale().name().toStdString();
    const std::string fullKey = localeName + '|' + key;
    auto it = formats.find(fullKey);
    if (it == formats.end()) it = formats.emplace(fullKey, std::unique_ptr<icu::DateFormat>(make(icu::Locale(localeName.c_str())))).first;
    return it->second.get();
}

// ICU takes a UDate in milliseconds since the epoch. A null format falls back to QLocale's short
// format of the same instant, and the skeleton is ignored then.
QString formatted(icu::DateFormat* format, platform::WallTime time) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    if (!format) return QLocale().toString(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis)), QLocale::ShortFormat);
    icu::UnicodeString out;
    format->format(static_cast<UDate>(millis), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

}  // namespace

QString LocaleText::decimal(double value, int places) {
    // The export's rounding and spelling (half to even on the shortest decimal text), so that
    // the window and the copied text never differ in a digit.
    return QString::fromStdString(DiagnosticsExport::decimal(value, places, {.decimalSeparator = decimalSeparator()}));
}

std::string LocaleText::decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

QString LocaleText::time(platform::WallTime time, const char* skeleton) {
    // The skeleton becomes the locale's best pattern through ICU's pattern generator. Any failing
    // ICU status along the way yields nullptr, which `formatted` answers with the Qt fallback.
    icu::DateFormat* format = formatFor(std::string("skeleton:") + skeleton, [skeleton](const icu::Locale& locale) -> icu::DateFormat* {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        if (U_FAILURE(status)) return nullptr;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        // `release` hands ownership to the cache's unique_ptr in formatFor.
        return U_SUCCESS(status) ? format.release() : nullptr;
    });
    return formatted(format, time);
}

QString LocaleText::shortDateTime(platform::WallTime time) {
    icu::DateFormat* format = formatFor("short", [](const icu::Locale& locale) {
        return icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, locale);
    });
    return formatted(format, time);
}

DiagnosticsExport::Locale LocaleText::exportLocale() {
    return {.decimalSeparator = decimalSeparator(),
            .dateTime = [](platform::WallTime time) { return shortDateTime(time).toStdString(); }};
}

}  // namespace mosaro::app
