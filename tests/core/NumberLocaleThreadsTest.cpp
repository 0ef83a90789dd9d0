// Number reading and printing keep the "C" convention while another thread switches the process
// locale to one with a decimal comma.
#include "core/CStringUtils.h"
#include "core/CharString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace Tessik::Core;

namespace {

const char* const kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};

// Switches the whole process to a decimal-comma locale from another thread; restores it afterwards.
class ProcessCommaLocale
{
public:
    ProcessCommaLocale()
    {
        m_previous = std::setlocale(LC_ALL, nullptr);
        std::thread([this] {
            for (const char* name : kCommaLocales)
                if (std::setlocale(LC_ALL, name) != nullptr) {
                    m_active = true;
                    break;
                }
        }).join();
    }
    ~ProcessCommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }
    bool IsActive() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

} // namespace

TEST(NumberLocale, IgnoresDecimalCommaOfProcess)
{
    const ProcessCommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no decimal-comma locale installed (scripts/install-deps.sh generates de_DE.UTF-8)";
    // The fixture is only meaningful when the runtime now really reads a comma.
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);

    double d = 0;
    EXPECT_EQ(StrToDouble("1.5e3", d), 5);
    EXPECT_EQ(d, 1500.0);
    EXPECT_EQ(StrToDouble("1,5", d), 1);
    EXPECT_EQ(d, 1.0);

    EXPECT_TRUE(CCharString("0.25").ToDouble(d));
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(ParseValue("2.5", d, 2));
    EXPECT_EQ(d, 2.5);

    char* text = nullptr;
    FormatValue(2.4, text, 2);
    EXPECT_STREQ(std::unique_ptr<char[]>(text).get(), "2.40");

    // The switch lasts only for the call: the thread is back on the process locale afterwards.
    EXPECT_EQ(std::strtod("1,5", nullptr), 1.5);
}

TEST(NumberLocale, OtherThreadsKeepTheirOwnLocale)
{
    const ProcessCommaLocale comma;
    if (!comma.IsActive())
        GTEST_SKIP() << "no decimal-comma locale installed";
    // A worker reading numbers meanwhile is not switched by our conversions, nor do we see its locale.
    double workerComma = 0;
    double workerC = 0;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            workerComma = std::strtod("1,5", nullptr);
            StrToDouble("2.5", workerC);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        char* text = nullptr;
        FormatValue(0.5, text, 2);
        ASSERT_STREQ(std::unique_ptr<char[]>(text).get(), "0.50");
    }
    worker.join();
    EXPECT_EQ(workerComma, 1.5);
    EXPECT_EQ(workerC, 2.5);
}
