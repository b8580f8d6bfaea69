#include <gtest/gtest.h>

#include <string>

#include "sip_utility/src/xrSipParam.h"
#include "support/LogCapture.h"

namespace {

std::string printed(const SipParamList& list) {
    SipString out;
    EXPECT_EQ(list.appendToString(out), kSipOk);
    EXPECT_EQ(list.getStringLength(), out.getLength());
    return std::string(out.view());
}

YORF_EXCEPTION_CODES parse(SipParamList& list, const SipString& text) {
    SipStrStream s(text);
    return list.parseParamList(s);
}

struct Row {
    const char* text;
    const char* printed;
    const char* unread = "";
    const char* error = nullptr;
};

void expectParse(SipParamList& list, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        list.clearParamList();
        LogCapture log;
        SipStrStream s{SipString(row.text)};
        EXPECT_EQ(list.parseParamList(s), row.error != nullptr ? kSipBadArgument : kSipOk);
        EXPECT_EQ(printed(list), row.printed);
        EXPECT_EQ(s.rest(), row.unread);
        EXPECT_TRUE(row.error == nullptr || log.contains(row.error));
    }
}

TEST(SipParamList, ParsesHeaderParametersNewestFirst) {
    SipHdrParamList list;
    list.headerType = SipHeaderType::kOther;
    expectParse(list, {
                          {R"(;a=1;b;c="x y")", R"(;c="x y";b;a=1)"},
                          {" ; a = 1 x", ";a=1", " x"},
                          {";r=[::1];s=1::2;t=1.2.3.4x", ";t=1.2.3.4x;s=1::2;r=[::1]"},
                          {R"(;tag=abc;Branch="q")", R"(;Branch="q";tag=abc)"},
                          {R"(;branch="q")", "", R"("q")", "bad parameter value"},
                          {";a=1;A=2", ";a=1", "=2", "duplicate parameter name"},
                          {";a;", ";a", "", "bad parameter name"},
                          {";a=", "", "", "bad parameter value"},
                      });
}

TEST(SipParamList, SeparatesAuthParametersBySpaceThenCommas) {
    SipHdrParamList list;
    list.headerType = SipHeaderType::kAuth;
    expectParse(list,
                {{R"( realm="r" , nonce="n")", R"( nonce="n",realm="r")"}, {",a", "", ",a"}, {" a b", " a", " b"}});
}

TEST(SipParamList, AllowsNoWhiteSpaceInUriParameters) {
    SipAddrParamList list;
    expectParse(list, {
                          {";a%20=[x]/y;lr>", ";lr;a%20=[x]/y", ">"},
                          {" ;a=1", "", " ;a=1"},
                          {";a = 1", ";a", " = 1"},
                          {R"(;+sip.instance="<urn:x>")", R"(;+sip.instance="<urn:x>")"},
                          {";tag=1", "", "1", "bad parameter value"},
                      });
}

TEST(SipParamList, KnowsTheNamesOfAnEarlierParse) {
    SipAddrParamList list;
    parse(list, ";a");
    EXPECT_EQ(parse(list, ";A"), kSipBadArgument);

    SipParam param(nullptr);
    SipStrStream s(SipString("A;b=2"));
    EXPECT_EQ(list.parseParam(&param, s), kSipBadArgument);
    EXPECT_EQ(list.parseSep(s, 0), kSipOk);
    EXPECT_EQ(list.parseParam(&param, s), kSipOk);
    EXPECT_EQ(param.value.view(), "2");
}

TEST(SipParamList, SetReplacesAndRefusalsChangeNothing) {
    const struct {
        const char* name;
        const char* value;
        YORF_EXCEPTION_CODES code;
        const char* printed;
    } cases[] = {
        {"Expires", " 60 ", kSipOk, ";Expires=60;b"},    {" expires ", " ", kSipOk, ";expires;b"},
        {"tag", "1", kSipOk, ";tag=1;b;expires=30"},     {"", "1", kSipBadArgument, ";b;expires=30"},
        {"x y", "", kSipBadArgument, ";b;expires=30"},   {"expires", "\"q\"", kSipBadArgument, ";b;expires=30"},
        {" ", "1", kSipNotConstructed, ";b;expires=30"},
    };
    for (const auto& [name, value, code, expected] : cases) {
        SipAddrParamList list;
        parse(list, ";expires=30;b");
        EXPECT_EQ(list.setParameter(name, value), code) << name;
        EXPECT_EQ(printed(list), expected);
    }
}

TEST(SipParamList, NamesFollowEveryChange) {
    SipAddrParamList list;
    const auto names = [&list] {
        auto code = kSipBadArgument;
        std::string joined;
        for (auto* name = list.getParameterNames(&code); name != nullptr && *name != nullptr; ++name) {
            joined += (*name)->view();
        }
        EXPECT_EQ(code, kSipOk);
        return joined;
    };
    parse(list, ";a=1;b");
    EXPECT_EQ(names(), "ba");
    EXPECT_EQ(list.getParameterNames(nullptr), nullptr);
    parse(list, ";c");
    EXPECT_EQ(names(), "cba");
    list.removeParameter("B");
    EXPECT_EQ(names(), "ca");

    // The arguments are the strings of the node that is replaced.
    const SipParam* a = list.find("A");
    EXPECT_EQ(list.setParameter(a->name, a->value), kSipOk);
    EXPECT_EQ(names(), "ac");
    EXPECT_EQ(list.getParameter("a")->view(), "1");

    list.clearParamList();
    auto code = kSipOk;
    EXPECT_EQ(list.getParameterNames(&code), nullptr);
}

}  // namespace
