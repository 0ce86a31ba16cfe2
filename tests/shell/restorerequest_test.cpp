// SPDX-License-Identifier: MIT
#include "shell/restorerequest.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using shell::RestoreRequest;

// The request on the socket: one bounded line, every field checked.
TEST(RestoreRequestLine, OnlyWellFormedLinesAreRequests) {
    // One token of exactly kMaxTextSize bytes is accepted, and the case with one more byte
    // appended is refused.
    const QByteArray longText(RestoreRequest::kMaxTextSize, 't');
    // Each line is given without its trailing newline, and std::nullopt means Parse refuses it.
    struct Case {
        QByteArray line;
        std::optional<RestoreRequest> request;
    };
    // The cases show that version 1 takes no fields, and that version 2 takes time, token and
    // startup-id at most once each, with single spaces between them. Time must be 1 to 4294967295,
    // with no sign and no leading zero. Control bytes and non-ASCII bytes are refused.
    const std::vector<Case> cases = {
        {"BRIKKA RESTORE 1", RestoreRequest{}},
        {"BRIKKA RESTORE 2", RestoreRequest{}},
        {"BRIKKA RESTORE 2 time=1", RestoreRequest{1, {}, {}}},
        {"BRIKKA RESTORE 2 time=4294967295", RestoreRequest{4294967295u, {}, {}}},
        {"BRIKKA RESTORE 2 token=abc startup-id=x_TIME5 time=7",
         RestoreRequest{7, "x_TIME5", "abc"}},
        {"BRIKKA RESTORE 2 token=" + longText, RestoreRequest{0, {}, longText}},
        {"BRIKKA RESTORE 1 time=5", std::nullopt},
        {"BRIKKA RESTORE 2 time=0", std::nullopt},
        {"BRIKKA RESTORE 2 time=4294967296", std::nullopt},
        {"BRIKKA RESTORE 2 time=012", std::nullopt},
        {"BRIKKA RESTORE 2 time=-1", std::nullopt},
        {"BRIKKA RESTORE 2 time=1 time=2", std::nullopt},
        {"BRIKKA RESTORE 2 colour=red", std::nullopt},
        {"BRIKKA RESTORE 2 token", std::nullopt},
        {"BRIKKA RESTORE 2 token=", std::nullopt},
        {"BRIKKA RESTORE 2  token=a", std::nullopt},
        {"BRIKKA RESTORE 2 token=a\x01b", std::nullopt},
        {"BRIKKA RESTORE 2 token=caf\xc3\xa9", std::nullopt},
        {"BRIKKA RESTORE 2 token=" + longText + "t", std::nullopt},
        {"BRIKKA RESTORE 2 " + QByteArray(RestoreRequest::kMaxSize, 'x'), std::nullopt},
        {"BRIKKA RESTORE 2 token=a token=b", std::nullopt},
        {"brikka restore 2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the first 80 bytes go into the message, since some lines run to kilobytes.
        EXPECT_EQ(RestoreRequest::Parse(c.line), c.request) << c.line.left(80).toStdString();
    }
}

TEST(RestoreRequestLine, WhatIsSentIsWhatArrives) {
    for (const RestoreRequest& request :
         {RestoreRequest{}, RestoreRequest{123, {}, {}}, RestoreRequest{0, "id_TIME9", {}},
          RestoreRequest{99, "id", "token-1"}}) {
        // Encode appends '\n', so the test checks it, chops it off and parses the rest.
        const QByteArray line = request.Encode();
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_LE(line.size(), RestoreRequest::kMaxSize);
        EXPECT_EQ(RestoreRequest::Parse(line.chopped(1)), request) << line.toStdString();
    }
    // A startup id or token that is not a launcher's is left out rather than sent.
    const RestoreRequest odd{5, "with space", QByteArray(RestoreRequest::kMaxTextSize + 1, 'x')};
    // Encode drops the spaced startup id and the token one byte over kMaxTextSize, so only time 5
    // arrives.
    EXPECT_EQ(RestoreRequest::Parse(odd.Encode().chopped(1)), (RestoreRequest{5, {}, {}}));
}

TEST(RestoreRequestLine, StartupIdTellsItsTime) {
    // TimeOf reads the decimal digits after "_TIME", giving 123456 here.
    EXPECT_EQ(RestoreRequest::TimeOf("launcher-1-host-brikka-0_TIME123456"), 123456u);
    EXPECT_EQ(RestoreRequest::TimeOf("no-time"), 0u);
    // If no digits follow "_TIME", the result is 0.
    EXPECT_EQ(RestoreRequest::TimeOf("a_TIMEx"), 0u);
    // Here 99999999999 exceeds 4294967295, the largest value the time field accepts, so the result
    // is 0.
    EXPECT_EQ(RestoreRequest::TimeOf("a_TIME99999999999"), 0u);
}

}  // namespace
