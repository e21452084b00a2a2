// One input line longer than a message may be: it used to be buffered whole (a 10 MB line
// with a large id cost near 1 GB). It is read and dropped, answered with -32600 and id null,
// and the next line is served as usual.

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/mcp/JSONValue.hpp"
#include "mcp/MCPProgram.hpp"

namespace mosaro {
namespace {

const MCPServer server(MCPEnvironment{[] { return false; }, [] { return std::nullopt; },
                                      [](const Command&) { return std::nullopt; }});

const std::string tooLong =
    R"({"error":{"code":-32600,"message":"Die Nachricht ist länger als 1 MiB und wurde verworfen."},)"
    R"("id":null,"jsonrpc":"2.0"})"
    "\n";

std::string pong(int id) { return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":{}})" "\n"; }

std::vector<std::string> serve(std::istream& in) {
    std::vector<std::string> writes;
    EXPECT_EQ(MCPProgram::serve(in, server, [&](std::string_view s) { writes.emplace_back(s); }), 0);
    return writes;
}

// A ping padded with blanks to exactly `size` bytes.
std::string pingOfSize(int id, std::size_t size) {
    std::string line = R"({"id":)" + std::to_string(id) + R"(,"method":"ping"})";
    line.append(size - line.size(), ' ');
    return line;
}

TEST(OversizedLine, IsDroppedAndAnsweredAndTheNextLineIsServed) {
    const std::size_t limit = 1048576;  // 1 MiB, as the answer says
    EXPECT_EQ(MCPProgram::tooLongAnswer() + "\n", tooLong);
    // A huge id in a line past the limit is never echoed back.
    const std::string hugeId = R"({"id":")" + std::string(limit, '9') + R"(","method":"ping"})";
    std::istringstream in(pingOfSize(1, limit) + "\n" +          // exactly the limit: served
                          pingOfSize(2, limit) + "\r\n" +        // the CR does not count
                          pingOfSize(3, limit + 1) + "\n" +      // one byte more
                          hugeId + "\n" +                        //
                          R"({"id":4,"method":"ping"})" "\n" +   // served after it
                          std::string(3 * limit, 'x'));          // no final line feed
    EXPECT_EQ(serve(in), (std::vector<std::string>{pong(1), pong(2), tooLong, tooLong, pong(4), tooLong}));
}

// Hands out `size` bytes of one line without holding them: what the server keeps of the
// line is its own doing.
class EndlessLine : public std::streambuf {
public:
    explicit EndlessLine(std::size_t size) : left_(size) {}

protected:
    int_type underflow() override {
        if (left_ == 0) {
            if (tailDone_) return traits_type::eof();
            tailDone_ = true;
            setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
            return traits_type::to_int_type(tail_[0]);
        }
        const std::size_t n = std::min(left_, chunk_.size());
        left_ -= n;
        setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    std::size_t left_;
    bool tailDone_ = false;
    std::string chunk_ = std::string(65536, 'x');
    std::string tail_ = "\n{\"id\":5,\"method\":\"ping\"}\n";
};

TEST(OversizedLine, TenMegabyteLineIsReadThrough) {
    EndlessLine source(10u << 20);
    std::istream in(&source);
    EXPECT_EQ(serve(in), (std::vector<std::string>{tooLong, pong(5)}));
}

}  // namespace
}  // namespace mosaro
