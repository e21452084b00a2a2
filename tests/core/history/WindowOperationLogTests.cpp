/*
 * Tests window operation records and the bounded log that holds them. A record pairs an operation
 * and a source with window references and an optional detail, and label, windowSummary, matches
 * and plainTextLine derive text from it. WindowOperationLog::append stamps each record with the
 * next identity, drops the oldest records beyond capacity and returns the stored record. filtered
 * and newestFirst read the records back, newest first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/history/WindowOperationLog.hpp"

namespace mosaro {

// Writes the log's nextIdentifier_ directly, so a test can start numbering next to the
// std::int64_t limit without appending that many records.
struct WindowOperationLogTesting {
    static void setNextIdentifier(WindowOperationLog& log, std::int64_t next) { log.nextIdentifier_ = next; }
};

namespace {

using Reference = WindowOperationRecord::WindowReference;
using Date = WindowOperationRecord::Date;
using namespace std::chrono_literals;

// 2024-03-05 07:08:09 UTC.
const Date kDate = Date{} + std::chrono::sys_days{std::chrono::year{2024} / 3 / 5}.time_since_epoch() + 7h + 8min + 9s;

// Builds a record with identity 1, dated kDate unless another date is given. The tests that use it
// compare only text and flags, never the identity.
WindowOperationRecord record(WindowOperation operation, OperationSource source, std::vector<Reference> windows = {},
                             std::optional<std::string> detail = std::nullopt, Date date = kDate) {
    return {1, date, std::move(operation), source, std::move(windows), std::move(detail)};
}

std::vector<std::int64_t> ids(const std::vector<WindowOperationRecord>& records) {
    std::vector<std::int64_t> result;
    for (const auto& r : records) result.push_back(r.id);
    return result;
}

std::vector<std::int64_t> ids(const WindowOperationLog& log) {
    return ids(std::vector<WindowOperationRecord>(log.records().begin(), log.records().end()));
}

// The expected labels show these rules. The title is trimmed of spaces, tabs, line breaks and
// Unicode line separators, then dropped when it is empty or exactly equal to the application name.
// Otherwise it follows the application after an em dash, and the identity ends the label in
// parentheses. Line breaks inside the title are kept.
TEST(WindowReference, Labels) {
    struct Row {
        Reference reference;
        std::string label;
    };
    const std::vector<Row> rows = {
        {{"w3", "Safari", "Start"}, "Safari \u2014 Start (w3)"},
        {{"w7", "Finder", "  "}, "Finder (w7)"},
        {{"w7", "Finder", ""}, "Finder (w7)"},
        {{"w7", "Finder", "Finder"}, "Finder (w7)"},
        {{"w7", "Finder", " Finder\t"}, "Finder (w7)"},        // equal once trimmed
        {{"w7", "Finder", "finder"}, "Finder \u2014 finder (w7)"},  // the comparison is exact
        {{"w2", "Mail", "\n Posteingang \r\n"}, "Mail \u2014 Posteingang (w2)"},
        {{"w2", "Mail", "\u2028Entwurf\u0085"}, "Mail \u2014 Entwurf (w2)"},
        {{"w2", "Mail", "Zeile 1\nZeile 2"}, "Mail \u2014 Zeile 1\nZeile 2 (w2)"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.reference.label(), row.label);
}

TEST(WindowOperationRecord, WindowSummary) {
    // A record without windows summarises as a lone em dash. Several windows are joined by a comma
    // and a space, in the order given.
    EXPECT_EQ(record(WindowOperation::adopted(), OperationSource::startup).windowSummary(), "\u2014");
    EXPECT_EQ(record(WindowOperation::adopted(), OperationSource::startup,
                     {{"w3", "Safari", "Start"}, {"w7", "Finder", ""}})
                  .windowSummary(),
              "Safari \u2014 Start (w3), Finder (w7)");
}

// matches folds case and diacritics and trims the query. It searches the operation name with its
// command, the source, the initiator, the window labels and the detail. A blank query matches
// every record.
TEST(WindowOperationRecord, SearchIgnoresCaseAndDiacriticsAcrossAllTexts) {
    const auto command = record(WindowOperation::command(Command::killActive()), OperationSource::keyboard,
                                {{"w3", "Safari", "Übersicht"}}, "Verhältnis 0.6");
    const auto startup = record(WindowOperation::parked(), OperationSource::startup);
    struct Row {
        const WindowOperationRecord& record;
        std::string query;
        bool matches;
    };
    const std::vector<Row> rows = {
        {command, "befehl", true},        // operation name
        {command, "KILLACTIVE", true},    // the command inside it
        {command, "tastenkurzel", true},  // source, without the umlaut
        {command, "benutzer", true},      // initiator
        {command, "ubersicht", true},     // window title
        {command, "(w3)", true},          // identity in the label
        {command, "verhaltnis 0.6", true},  // detail
        {command, " \tsafari\t ", true},  // trimmed
        {command, "weggeraumt", false},
        {startup, "weggeräumt", true},
        {startup, "system", true},
        {startup, "\u2014", true},  // the summary of a record without windows
        {startup, "", true},
        {startup, "  ", true},
        {startup, "benutzer", false},
    };
    for (const auto& row : rows) EXPECT_EQ(row.record.matches(row.query), row.matches) << "'" << row.query << "'";
}

// Each line has six tab-separated columns: UTC timestamp to the whole second, initiator, source,
// operation name, window summary and detail, which is empty when absent. Adding 999ms still prints
// the same second, so fractions are cut off. 500ms before the epoch prints the second before the
// epoch, so times round down, not toward zero.
TEST(WindowOperationRecord, PlainTextLines) {
    struct Row {
        WindowOperationRecord record;
        std::string line;
    };
    const std::vector<Row> rows = {
        {record(WindowOperation::adopted(), OperationSource::startup),
         "2024-03-05T07:08:09Z\tSystem\tStart\tAufgenommen\t\u2014\t"},
        {record(WindowOperation::command(Command::setMasterRatio(0.6)), OperationSource::keyboard,
                {{"w3", "Safari", "Start"}, {"w7", "Finder", ""}}, "0.6", kDate + 999ms),
         "2024-03-05T07:08:09Z\tBenutzer\tTastenkürzel\tBefehl layoutmsg mfact 0.6\t"
         "Safari \u2014 Start (w3), Finder (w7)\t0.6"},
        {record(WindowOperation::framesChanged(true), OperationSource::displaysChanged, {}, "",
                Date{} - 500ms),
         "1969-12-31T23:59:59Z\tSystem\tBildschirme geändert\tNeu angeordnet (stabilisiert)\t\u2014\t"},
        // Tabs and line breaks from outside (titles, details, exec lines) must not split
        // the row or shift the columns.
        {record(WindowOperation::command(Command::toggleSpecialWorkspace("a\tb")), OperationSource::mcp,
                {{"w1", "Terminal", "make\ttest\r\nok"}}, "line 1\nline 2\u2028end"),
         "2024-03-05T07:08:09Z\tBenutzer\tMCP-Server\tBefehl togglespecialworkspace a b\t"
         "Terminal \u2014 make test  ok (w1)\tline 1 line 2 end"},
    };
    // The expected texts replace each tab, carriage return, line feed and line separator with one
    // space, so a \r\n pair becomes two spaces.
    for (const auto& row : rows) EXPECT_EQ(row.record.plainTextLine(), row.line);
}

// A log of capacity 2 that gets three appends keeps identities 2 and 3. removeAll empties the
// records but keeps the counter, so the next append gets identity 4. append returns a record equal
// to the last stored one.
TEST(WindowOperationLog, DropsOldestBeyondCapacityAndNeverReusesIdentities) {
    WindowOperationLog log(2);
    for (int i = 0; i < 3; ++i) log.append(WindowOperation::adopted(), OperationSource::startup, {}, std::nullopt, kDate);
    EXPECT_EQ(ids(log), (std::vector<std::int64_t>{2, 3}));
    log.removeAll();
    EXPECT_TRUE(log.records().empty());
    const auto fourth = log.append(WindowOperation::parked(), OperationSource::keyboard, {{"w1", "Mail", ""}}, "x", kDate);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->id, 4);
    EXPECT_EQ(*fourth, log.records().back());
    EXPECT_EQ(fourth->windows, (std::vector<Reference>{{"w1", "Mail", ""}}));
    EXPECT_EQ(fourth->detail, "x");

    struct Row {
        std::int64_t requested;
        std::int64_t capacity;
        std::vector<std::int64_t> idsAfterThree;
    };
    // Requested capacities below 1 are raised to 1, so three appends leave only identity 3, while
    // a capacity of 5 keeps all three. Without an argument the capacity is 2000.
    for (const Row& row : std::vector<Row>{{0, 1, {3}}, {-5, 1, {3}}, {1, 1, {3}}, {5, 5, {1, 2, 3}}}) {
        WindowOperationLog small(row.requested);
        EXPECT_EQ(small.capacity(), row.capacity);
        for (int i = 0; i < 3; ++i) small.append(WindowOperation::adopted(), OperationSource::startup, {}, {}, kDate);
        EXPECT_EQ(ids(small), row.idsAfterThree) << row.requested;
    }
    EXPECT_EQ(WindowOperationLog().capacity(), 2000);
}

// Starting at max-1, two appends use the last two identities. The third append returns an empty
// optional and stores nothing. removeAll does not make identities available again.
TEST(WindowOperationLog, IdentitiesRunOutInsteadOfWrapping) {
    WindowOperationLog log(3);
    WindowOperationLogTesting::setNextIdentifier(log, std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(log.append(WindowOperation::adopted(), OperationSource::startup, {}, {}, kDate)->id,
              std::numeric_limits<std::int64_t>::max() - 1);
    EXPECT_EQ(log.append(WindowOperation::adopted(), OperationSource::startup, {}, {}, kDate)->id,
              std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(log.append(WindowOperation::adopted(), OperationSource::startup, {}, {}, kDate));
    log.removeAll();
    EXPECT_FALSE(log.append(WindowOperation::adopted(), OperationSource::startup, {}, {}, kDate));
    EXPECT_TRUE(log.records().empty());
}

// Three records: 1 from the keyboard (user), 2 at startup with a Safari window, and 3 for a window
// that appeared (system).
TEST(WindowOperationLog, FilterByInitiatorAndQueryNewestFirst) {
    WindowOperationLog log;
    log.append(WindowOperation::command(Command::killActive()), OperationSource::keyboard, {}, {}, kDate);
    log.append(WindowOperation::adopted(), OperationSource::startup, {{"w2", "Safari", ""}}, {}, kDate);
    log.append(WindowOperation::parked(), OperationSource::windowAppeared, {}, {}, kDate);

    struct Row {
        std::optional<OperationInitiator> initiator;
        std::string query;
        std::vector<std::int64_t> ids;
    };
    // Results come newest first, and a record must match both the initiator and the query. So user
    // plus safari is empty, and fenster finds record 3 only through its source name.
    const std::vector<Row> rows = {
        {OperationInitiator::system, "", {3, 2}},
        {std::nullopt, "  ", {3, 2, 1}},
        {OperationInitiator::user, "", {1}},
        {std::nullopt, "safari", {2}},
        {OperationInitiator::user, "safari", {}},
        {std::nullopt, "fenster", {3}},
    };
    for (const auto& row : rows) EXPECT_EQ(ids(log.filtered(row.initiator, row.query)), row.ids) << row.query;
    EXPECT_EQ(ids(log.newestFirst()), (std::vector<std::int64_t>{3, 2, 1}));
}

}  // namespace
}  // namespace mosaro
