/*
 * Labels the lines of one mail segment for the protocol tree. Dissect opens the segment with
 * MailSegment, which also tells the direction, picks one heading for the whole segment, then names
 * each line through a callback. The callback relies on the two static matchers, IsCommand and
 * MatchHeaderName, which look only at the line they are given. This class keeps no state between
 * segments, so commands and mail text are told apart by their wording alone.
 */
#include "dissect/DissectorSmtp.h"

#include <algorithm>
#include <string>

#include "dissect/DissectorPop3.h"

namespace {

// Each word must have four letters: IsCommand compares four bytes of an entry and does not look
// for its end.
constexpr const char* kCommands[] = {
    "HELO", "EHLO", "AUTH", "MAIL", "RCPT", "DATA", "RSET", "SEND",
    "SOML", "SAML", "VRFY", "EXPN", "HELP", "NOOP", "QUIT", "TURN",
};

// Lower case; the first that matches wins.
constexpr const char* kHeaderNames[] = {
    "unknown-extension",
    "date",
    "from",
    "sender",
    "reply-to",
    "to",
    "cc",
    "bcc",
    "message-id",
    "in-reply-to",
    "references",
    "subject",
    "comments",
    "keywords",
    "resent-date",
    "resent-from",
    "resent-sender",
    "resent-to",
    "resent-cc",
    "resent-bcc",
    "resent-message-id",
    "return-path",
    "received",
    "content-type",
    "content-id",
    "content-description",
    "content-transfer-encoding",
    "mime-version",
    "autoforwarded",
    "autosubmitted",
    "x400-content-identifier",
    "content-language",
    "conversion",
    "conversion-with-loss",
    "delivery-date",
    "discarded-x400-ipms-extensions",
    "discarded-x400-mts-extensions",
    "dl-expansion-history",
    "deferred-delivery",
    "expires",
    "importance",
    "incomplete-copy",
    "latest-delivery-time",
    "message-type",
    "original-encoded-information-types",
    "originator-return-address",
    "priority",
    "reply-by",
    "sensitivity",
    "supersedes",
    "content-transfer-encoding",
    "x400-content-type",
    "x400-mts-identifier",
    "x400-originator",
    "x400-received",
    "x400-recipients",
    "delivered-to",
    "x-mailer",
    "thread-index",
    "x-mimeole",
    "expiry-date",
    "x-ms-tnef-correlator",
    "x-uidl",
    "x-authentication-warning",
    "x-virus-scanned",
};

constexpr Dissector::TableEntry kSmtpRegistrations[] = {
    {"tcp.port", 25, "SMTP"},
};

// ASCII only: the line's case must not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

DissectorSmtp::DissectorSmtp(DissectorRegistry& registry)
    : Dissector(registry, "Simple Mail Transfer Protocol", "SMTP") {
    RegisterIn(kSmtpRegistrations);
}

bool DissectorSmtp::IsCommand(const char* line, uint32_t length) {
    // Fewer than four bytes cannot hold a command word, and the comparison below would read past
    // the line.
    if (length <= 3) {
        return false;
    }
    for (const char* command : kCommands) {
        if (std::equal(command, command + 4, line, [](char a, char b) { return Lower(a) == Lower(b); })) {
            return true;
        }
    }
    return false;
}

// Tries the names in table order and returns the length of the first match. Zero can only mean no
// match, since limit is at least 1 and no name is empty.
uint32_t DissectorSmtp::MatchHeaderName(const char* line, uint32_t length) {
    if (length <= 2) {
        return 0;
    }
    // A prefix is enough: a body line "today" shows as a header "to".
    const uint32_t limit = length - 2;
    for (const char* name : kHeaderNames) {
        uint32_t k = 0;
        while (name[k] != '\0' && k < limit && Lower(line[k]) == name[k]) {
            ++k;
        }
        // Running into limit counts as a match too, so a line that ends inside a name is still
        // taken: "Subj" plus two more bytes gives limit 4 and returns 4 from "subject".
        if (name[k] == '\0' || k == limit) {
            return k;
        }
    }
    return 0;
}

void DissectorSmtp::Dissect(DissectFrame& frame, PacketInfo& info, ProtocolTree* tree) {
    MailSegment segment;
    // Open stands first so that it runs with or without a tree; only the labelling below needs
    // one.
    if (!segment.Open(frame, info, m_abbreviation) || tree == nullptr) {
        return;
    }
    const char* kind = !segment.client                                ? "Response"
                       : IsCommand(segment.text, segment.firstLength) ? "Command"
                                                                      : "Data or Unrecognized command";
    ProtocolTree* node = segment.AddNode(*this, tree, kind);
    const bool client = segment.client;
    segment.AddLines(node, [client](const char* line, uint32_t length, uint32_t n, uint32_t& valueAt) {
        if (!client) {
            return std::string("Response");
        }
        if (IsCommand(line, length)) {
            return std::string("Command");
        }
        // A header line is named as written and valued from two bytes after the name.
        if (const uint32_t k = MatchHeaderName(line, length); k > 0) {
            // For "To: bob" k is 2 and the value starts at 4, past the colon and the space.
            // MatchHeaderName keeps k at length - 2 or less, so valueAt cannot pass the end of the
            // line.
            valueAt = k + 2;
            return std::string(line, k);
        }
        return "Line " + std::to_string(n);
    });
}
