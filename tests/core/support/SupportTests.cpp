/*
 * Unit tests for the support layer: rectangle geometry and guarded double-to-integer conversion,
 * Unicode-aware trimming, line splitting, case folding and grapheme handling, and whole-text
 * number parsing. They also cover atomic file writing and its permission rules, the ordering and
 * JSON form of WindowID, direction words and tokens, tick-to-second conversion, memory-size text
 * and log capture. Two helpers list a directory in sorted order and read permission bits for the
 * FileIO tests.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/support/Direction.hpp"
#include "core/support/FileIO.hpp"
#include "core/support/Geometry.hpp"
#include "core/support/MachTime.hpp"
#include "core/support/MosaroLog.hpp"
#include "core/support/Numbers.hpp"
#include "core/support/Text.hpp"
#include "core/support/WindowID.hpp"
#include "support/TempHome.hpp"

#include <nlohmann/json.hpp>

namespace mosaro {
namespace {

// Worked example: r spans x 10 to 110 and y 20 to 70, so its overlap with the square from (60,40)
// to (160,140) is x 60 to 110, y 40 to 70, that is {60, 40, 50, 30}. The maximum edges are
// exclusive, and a NaN coordinate makes any intersection null in either operand order.
TEST(Geometry, EdgesIntersectionUnionAndContainment) {
    const Rect r{10, 20, 100, 50};
    EXPECT_EQ(r.maxX(), 110);
    EXPECT_EQ(r.midY(), 45);
    EXPECT_EQ(r.intersection({60, 40, 100, 100}), (Rect{60, 40, 50, 30}));
    EXPECT_TRUE(r.intersection({500, 500, 1, 1}).isNull());
    EXPECT_FALSE(r.intersects({110, 20, 10, 10}));  // touching edges share no area
    EXPECT_EQ(r.unionWith(Rect::null()), r);
    EXPECT_EQ(r.unionWith({0, 0, 5, 5}), (Rect{0, 0, 110, 70}));
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{110, 20}));
    EXPECT_TRUE(r.contains(Rect{10, 20, 100, 50}));
    EXPECT_TRUE((Rect{0, 0, std::nan(""), 5}).isEmpty());
    const Rect nanRect{std::nan(""), 0, 10, 10};
    EXPECT_TRUE(r.intersection(nanRect).isNull());
    EXPECT_TRUE(nanRect.intersection(r).isNull());
    EXPECT_TRUE((Rect{0, 0, 0, 5}).isEmpty());
    EXPECT_EQ(r.insetBy(5, 10), (Rect{15, 30, 90, 30}));
}

TEST(Geometry, RoundingAndGuardedConversions) {
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3);
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(roundHalfAwayFromZero(2.4999), 2);
    const double inf = std::numeric_limits<double>::infinity();
    // 9223372036854775808.0 is 2^63, one past INT64_MAX, so it is refused, while its negative is
    // exactly INT64_MIN and converts.
    for (double bad : {inf, -inf, std::nan(""), 1e300, -1e300, 9223372036854775808.0}) {
        EXPECT_FALSE(truncatedInt64(bad)) << bad;
        EXPECT_FALSE(roundedInt64(bad)) << bad;
    }
    EXPECT_EQ(truncatedInt64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(truncatedInt64(-2.7), -2);
    EXPECT_EQ(roundedInt64(-2.5), -3);
    EXPECT_EQ(exactInt64(3.0), 3);
    EXPECT_FALSE(exactInt64(3.5));
}

TEST(Text, WhiteSpaceIsTabAndSpaceSeparatorsButNeverLineBreaks) {
    // Trimming removes tab and Unicode space separators such as no-break, ideographic and thin
    // space, but leaves line breaks and invalid UTF-8 bytes in place.
    EXPECT_EQ(text::trim("\t\u00A0 a b \u3000\u2009"), "a b");
    EXPECT_EQ(text::trim("\na\n"), "\na\n");
    EXPECT_EQ(text::trim("\xFF a"), "\xFF a");  // invalid bytes are kept and are not white space
    EXPECT_TRUE(text::isBlank(" \t\u2003"));
    EXPECT_EQ(text::splitOnWhitespace(" a\t b\u00A0c "), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Text, SplitLinesAtEveryLineBreak) {
    // CR and LF each count as a break, so CRLF yields an empty line between them. The empty text
    // is one empty line, and a trailing break adds an empty last line.
    EXPECT_EQ(text::splitLines("a\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(text::splitLines("a\u2028b\u0085c\fd\ve"), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(text::splitLines(""), (std::vector<std::string>{""}));
    EXPECT_EQ(text::splitLines("a\n"), (std::vector<std::string>{"a", ""}));
}

TEST(Text, CaseFoldingDiacriticsAndCanonicalEquivalence) {
    EXPECT_EQ(text::lowercased("ÄÖÜ Straße"), "äöü straße");
    // Uppercasing is full case mapping: ß becomes the two letters SS, so the length can change.
    EXPECT_EQ(text::uppercased("straße"), "STRASSE");
    EXPECT_TRUE(text::containsFolded("Système Préférences", "systeme pref"));
    EXPECT_TRUE(text::containsFolded("MÜNCHEN", "munchen"));
    EXPECT_FALSE(text::containsFolded("Safari", ""));
    EXPECT_FALSE(text::containsFolded("Safari", "Chrome"));
    EXPECT_TRUE(text::canonicallyEqual("caf\u00E9", "cafe\u0301"));
    EXPECT_FALSE(text::canonicallyEqual("cafe", "caf\u00E9"));
    EXPECT_EQ(text::graphemeCount("a×ü"), 3u);
    EXPECT_EQ(text::graphemeCount("e\u0301"), 1u);
    // A flag made of two regional indicators and a thumb with a skin-tone modifier count as one
    // grapheme each.
    EXPECT_EQ(text::graphemeCount("🇩🇪👍🏽"), 2u);
    EXPECT_EQ(text::graphemePrefix("🇩🇪👍🏽x", 1), "🇩🇪");
    EXPECT_EQ(text::graphemePrefix("ae\u0301b", 2), "ae\u0301");
    EXPECT_EQ(text::graphemePrefix("ab", 5), "ab");
    EXPECT_EQ(text::graphemePrefix("ab", 0), "");
}

TEST(Numbers, ReadLikeTheCLibraryInTheCLocaleWholeTextOnly) {
    EXPECT_EQ(numbers::parseDouble("1.5"), 1.5);
    EXPECT_EQ(numbers::parseDouble("-2e3"), -2000);
    EXPECT_EQ(numbers::parseDouble("0x10"), 16);
    // Anything short of a complete parse of the whole text is refused: surrounding spaces, a comma
    // as decimal separator, trailing letters, and a three-byte view holding 1, a NUL byte and 2.
    for (std::string_view bad : {std::string_view(""), std::string_view(" 1"), std::string_view("1 "),
                                 std::string_view("1,5"), std::string_view("1.5x"), std::string_view("abc"),
                                 std::string_view("1\0002", 3)}) {
        EXPECT_FALSE(numbers::parseDouble(bad)) << bad;
    }
    EXPECT_TRUE(numbers::parseDouble("inf"));
    EXPECT_FALSE(numbers::parseFiniteDouble("nan"));
    EXPECT_FALSE(numbers::parseFiniteDouble("1e999"));
    EXPECT_EQ(numbers::parseInt64("+7"), 7);
    EXPECT_EQ(numbers::parseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(numbers::parseInt64("9223372036854775807"), INT64_MAX);
    // parseInt64 takes an optional sign and decimal digits only, and refuses one past INT64_MAX
    // rather than wrapping.
    for (const char* bad : {"", "+", "-", "9223372036854775808", "1.0", " 1", "0x1", "1e3"}) {
        EXPECT_FALSE(numbers::parseInt64(bad)) << bad;
    }
}

// Sorted so that comparisons do not depend on directory iteration order.
std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Masks off the file type bits, keeping the permission, setuid, setgid and sticky bits. A failed
// stat is reported as a test failure, and the zeroed struct then yields 0.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(FileIO, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    const testing::TempDirectory temp;
    const auto& dir = temp.path();
    const auto file = dir / "a.txt";
    ASSERT_TRUE(fileio::writeFileAtomically(file, "first"));
    ASSERT_TRUE(fileio::writeFileAtomically(file, "second"));
    EXPECT_EQ(fileio::readFile(file).value(), "second");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"a.txt"});
    // The write fails when the parent directory does not exist, and reading fails for a missing
    // path and for a directory.
    EXPECT_FALSE(fileio::writeFileAtomically(dir / "missing" / "b.txt", "x"));
    EXPECT_FALSE(fileio::readFile(dir / "nope"));
    EXPECT_FALSE(fileio::readFile(dir));
}

// The rename is the last step: when it fails, the temporary file already exists and must go.
TEST(FileIO, FailedRenameRemovesTheTemporaryFile) {
    const testing::TempDirectory temp;
    const auto target = temp.path() / "status.json";
    std::filesystem::create_directories(target / "inside");  // a directory cannot be replaced by a file
    const auto written = fileio::writeFileAtomically(target, "{}");
    ASSERT_FALSE(written);
    // The error text is the strerror message for EISDIR. Afterwards only the directory remains,
    // still holding its own entry.
    EXPECT_EQ(written.error(), std::strerror(EISDIR));
    EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"status.json"});
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"inside"});
}

TEST(FileIO, ReplacedFileKeepsItsModeAndANewFileIsReadableByAll) {
    const testing::TempDirectory temp;
    for (const mode_t mode : {mode_t{0600}, mode_t{0755}, mode_t{0640}}) {
        const auto file = temp.path() / ("mode-" + std::to_string(mode));
        ASSERT_TRUE(fileio::writeFileAtomically(file, "old"));
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(fileio::writeFileAtomically(file, "new"));
        EXPECT_EQ(modeOf(file), mode) << std::oct << mode;
        EXPECT_EQ(fileio::readFile(file).value_or(""), "new");
    }
    // A new file: 0644 under the usual umask, not the owner-only mode of the temporary file.
    const mode_t oldMask = ::umask(022);
    const auto fresh = temp.path() / "fresh.txt";
    const auto written = fileio::writeFileAtomically(fresh, "x");
    ::umask(oldMask);
    // The umask is restored before asserting, so a failed write cannot leave the process with the
    // changed mask.
    ASSERT_TRUE(written);
    // 0666 less the umask 022 gives 0644.
    EXPECT_EQ(modeOf(fresh), mode_t{0644}) << std::oct << modeOf(fresh);
}

TEST(WindowIDTest, TextOrderEqualityAndJson) {
    std::vector<WindowID> ids{"w2", "w10", "w3", "w1"};
    std::sort(ids.begin(), ids.end());
    // Ordering compares bytes, so w10 sorts before w2.
    EXPECT_EQ(ids, (std::vector<WindowID>{"w1", "w10", "w2", "w3"}));
    EXPECT_EQ(WindowID("w1"), WindowID(std::string("w1")));
    EXPECT_NE(WindowID("w1"), WindowID("w10"));
    EXPECT_NE(WindowID("w12"), WindowID("w13"));
    EXPECT_LT(WindowID(""), WindowID("w"));
    EXPECT_LT(WindowID("w9"), WindowID("w\xc3\xa4"));  // bytes order as unsigned, as text does
    const nlohmann::json j = WindowID("w7");
    // The JSON form is an object with a single rawValue member, and decoding it gives back an
    // equal ID.
    EXPECT_EQ(j.dump(), R"({"rawValue":"w7"})");
    EXPECT_EQ(j.get<WindowID>(), WindowID("w7"));
}

TEST(DirectionTest, WordsRawTokensAndRelations) {
    struct Case { const char* word; std::optional<Direction> expected; };
    for (const Case& c : std::vector<Case>{{"LEFT", Direction::left}, {"Left", Direction::left}, {"l", Direction::left},
                                           {"T", Direction::up}, {"top", Direction::up}, {"B", Direction::down},
                                           {"right", Direction::right}, {" left", std::nullopt}, {"", std::nullopt},
                                           {"x", std::nullopt}}) {
        // parseDirection accepts words in any letter case and one-letter abbreviations, with top
        // meaning up. Leading white space is refused.
        EXPECT_EQ(parseDirection(c.word), c.expected) << c.word;
    }
    EXPECT_EQ(fromToken<Direction>("l"), Direction::left);
    // fromToken matches the exact lower-case token only.
    EXPECT_FALSE(fromToken<Direction>("L"));
    for (Direction d : allCases<Direction>()) {
        EXPECT_EQ(opposite(opposite(d)), d);
        EXPECT_NE(opposite(d), d);
        EXPECT_EQ(axisOf(opposite(d)), axisOf(d));
    }
    EXPECT_TRUE(isPositive(Direction::down));
    EXPECT_FALSE(isPositive(Direction::up));
    EXPECT_EQ(perpendicular(perpendicular(Axis::vertical)), Axis::vertical);
    EXPECT_EQ(fromToken<Axis>("horizontal"), Axis::horizontal);
}

TEST(MachTimeTest, SecondsFromTicks) {
    // The result is ticks times the second factor divided by the third, in nanoseconds: 3 · 125 /
    // 3 = 125 ns = 0.000000125 s. A zero divisor gives 0.
    EXPECT_DOUBLE_EQ(MachTime::seconds(1'000'000'000, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(MachTime::seconds(3, 125, 3), 0.000000125);
    EXPECT_EQ(MachTime::seconds(12345, 7, 0), 0.0);
}

TEST(MemorySizeTest, MegabytesAndGigabytesWithLocaleSeparator) {
    EXPECT_EQ(MemorySize::text(0, ","), "0 MB");
    // Sizes are in bytes with 1024-based units: 1536 KiB is 1.5 MB, written with the given decimal
    // separator.
    EXPECT_EQ(MemorySize::text(1536 * 1024, ","), "1,5 MB");
    EXPECT_EQ(MemorySize::text(1024 * 1024, "."), "1 MB");
    EXPECT_EQ(MemorySize::text(3ULL * 1024 * 1024 * 1024 + 512ULL * 1024 * 1024, ","), "3,5 GB");
    // Values above INT64_MAX are shown like INT64_MAX.
    EXPECT_EQ(MemorySize::text(UINT64_MAX, ","), MemorySize::text(INT64_MAX, ","));
    // Just under 1000 MB rounds to four digits: shown in gigabytes instead.
    EXPECT_EQ(MemorySize::text(999ULL * 1024 * 1024 + 1000 * 1024, ","), "0,98 GB");
    // Exactly 999 MiB stays in megabytes. The case above, 999 MiB plus 1000 KiB ≈ 999.98 MB, would
    // round to 1000, so it becomes 999.98 / 1024 ≈ 0.98 GB.
    EXPECT_EQ(MemorySize::text(999ULL * 1024 * 1024, ","), "999 MB");
}

TEST(MosaroLogTest, CapturingSinkSeesEveryChannel) {
    ScopedLogCapture capture;
    MosaroLog::config.info("loaded");
    MosaroLog::dispatch.error("refused");
    // Each captured line is prefixed with its channel name, and records keep their level.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"config: loaded", "dispatch: refused"}));
    EXPECT_EQ(capture.records()[1].level, LogLevel::error);
}

}  // namespace
}  // namespace mosaro
