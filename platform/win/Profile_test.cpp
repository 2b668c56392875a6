/*
 * Checks the profile functions against the registry below them: values are written through the
 * profile, then read back through it and, by RawValue, straight from the registry, which shows the
 * stored type and bytes. The fixture sets the company key and then the profile name before a test,
 * and clears the key after it. Further tests cover missing entries, deletion, an unset key and a
 * forked child.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/testing/ZtTestRoot.h"
#include "platform/win/Registry.h"

namespace {

class ProfileTest : public ZtRootTest {
protected:
    void SetUp() override {
        AfxSetRegistryKey("ZT Rezoruvi");
        // Comes second because AfxSetRegistryKey resets the profile name. RawValue spells out both
        // names, so they must change together.
        AfxSetProfileName("Tovra ECF");
    }
    void TearDown() override { AfxSetRegistryKey(nullptr); }

    // The raw value as the registry holds it under the application's key.
    static bool RawValue(const char* section, const char* entry, DWORD* type, std::string* data) {
        const std::string path = std::string("Software\\ZT Rezoruvi\\Tovra ECF\\") + section;
        HKEY k = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        char buf[256] = {};
        DWORD size = sizeof buf;
        const LONG rc = RegQueryValueExA(k, entry, nullptr, type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (rc != ERROR_SUCCESS) return false;
        // The size is the stored length, terminator included. A value above 256 bytes makes the
        // query fail, and RawValue returns false.
        data->assign(buf, size);
        return true;
    }
};

TEST_F(ProfileTest, StringIsStoredAsRegSzUnderTheApplicationKey) {
    ASSERT_TRUE(WriteProfileStringA("Cupom", "ModuloTEF", "2"));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue("Cupom", "ModuloTEF", &type, &data));
    EXPECT_EQ(type, REG_SZ);
    // The length is given because a plain literal would stop at the first zero and lose the stored
    // terminator.
    EXPECT_EQ(data, std::string("2\0", 2));
    EXPECT_EQ(GetProfileStringA("Cupom", "ModuloTEF"), "2");
    // The registry compares names in folded upper case, so another spelling finds the same entry.
    EXPECT_EQ(GetProfileStringA("CUPOM", "modulotef", "x"), "2");
    EXPECT_EQ(GetProfileStringA("Cupom", "Nada", "padrão"), "padrão");
    EXPECT_EQ(GetProfileStringA("Cupom", "Nada"), "");
    EXPECT_EQ(GetProfileStringA("Outra", "ModuloTEF", "d"), "d");
}

TEST_F(ProfileTest, IntIsStoredAsRegDword) {
    ASSERT_TRUE(WriteProfileInt("Config", "Vezes", 42));
    ASSERT_TRUE(WriteProfileInt("Config", "Negativo", -3));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(RawValue("Config", "Vezes", &type, &data));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(data.size(), 4u);
    EXPECT_EQ(GetProfileIntA("Config", "Vezes", 0), 42u);
    // The read returns 4294967293, which the cast turns back into -3.
    EXPECT_EQ(static_cast<int>(GetProfileIntA("Config", "Negativo", 0)), -3);
    EXPECT_EQ(GetProfileIntA("Config", "Falta", 7), 7u);
    // Another type under that name reads as missing.
    ASSERT_TRUE(WriteProfileStringA("Config", "Texto", "12"));
    EXPECT_EQ(GetProfileIntA("Config", "Texto", 5), 5u);
    EXPECT_EQ(GetProfileStringA("Config", "Vezes", "s"), "s");
}

TEST_F(ProfileTest, BinaryRoundTripsIncludingEmptyValues) {
    const std::vector<BYTE> header(124, 0xA5);
    ASSERT_TRUE(WriteProfileBinary("Cupom", "Cabecalho", header.data(), static_cast<UINT>(header.size())));
    DWORD type = 0;
    std::string raw;
    ASSERT_TRUE(RawValue("Cupom", "Cabecalho", &type, &raw));
    EXPECT_EQ(type, REG_BINARY);
    std::vector<BYTE> back;
    ASSERT_TRUE(GetProfileBinary("Cupom", "Cabecalho", back));
    EXPECT_EQ(back, header);

    ASSERT_TRUE(WriteProfileBinary("Cupom", "ItensCupom", nullptr, 0));
    // Three stale bytes, so that an empty result proves the read cleared the vector.
    back.assign(3, 1);
    EXPECT_TRUE(GetProfileBinary("Cupom", "ItensCupom", back));
    EXPECT_TRUE(back.empty());

    // A missing entry differs from the empty one above by the result, not by the data.
    EXPECT_FALSE(GetProfileBinary("Cupom", "Cheques", back));
    EXPECT_TRUE(back.empty());
    ASSERT_TRUE(WriteProfileStringA("Cupom", "Texto", "a"));
    EXPECT_FALSE(GetProfileBinary("Cupom", "Texto", back));
}

TEST_F(ProfileTest, NullValueDeletesEntryAndNullEntryDeletesSection) {
    ASSERT_TRUE(WriteProfileStringA("Cupom", "QtdTEF", "1"));
    ASSERT_TRUE(WriteProfileStringA("Cupom", "ModuloTEF", "3"));
    ASSERT_TRUE(WriteProfileStringA("Cupom", "QtdTEF", nullptr));
    EXPECT_EQ(GetProfileStringA("Cupom", "QtdTEF", "gone"), "gone");
    EXPECT_EQ(GetProfileStringA("Cupom", "ModuloTEF"), "3");

    ASSERT_TRUE(WriteProfileStringA("Cupom", nullptr, nullptr));
    EXPECT_EQ(GetProfileStringA("Cupom", "ModuloTEF", "gone"), "gone");
    // Opened directly, because a read through the profile gives the default for a missing section
    // and a missing entry alike.
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ZT Rezoruvi\\Tovra ECF\\Cupom", 0, KEY_READ, &k),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(ProfileTest, WithoutRegistryKeyNothingIsStored) {
    AfxSetRegistryKey(nullptr);
    EXPECT_FALSE(WriteProfileStringA("Cupom", "QtdTEF", "1"));
    EXPECT_FALSE(WriteProfileInt("Cupom", "N", 1));
    EXPECT_EQ(GetProfileStringA("Cupom", "QtdTEF", "d"), "d");
    EXPECT_EQ(GetProfileIntA("Cupom", "N", 9), 9u);
}

TEST_F(ProfileTest, SettingTheRegistryKeyResetsTheProfileNameToTheProgram) {
    EXPECT_EQ(AfxGetRegistryKey(), "ZT Rezoruvi");
    EXPECT_EQ(AfxGetProfileName(), "Tovra ECF");
    AfxSetRegistryKey("Outra Empresa");
    EXPECT_EQ(AfxGetProfileName(), program_invocation_short_name);
    // The write creates the key that is opened below; RegOpenKeyExA alone creates nothing.
    ASSERT_TRUE(WriteProfileInt("S", "E", 1));
    HKEY k = nullptr;
    const std::string path = std::string("Software\\Outra Empresa\\") + program_invocation_short_name + "\\S";
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(ProfileTest, ChildProcessDoesNotTakeTheParentsSetting) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's pid differs from the tag on the inherited variables, so the company key
        // counts as unset and the write fails before it opens the registry.
        const bool clean = AfxGetRegistryKey().empty() && !WriteProfileStringA("Cupom", "X", "1");
        // _exit ends the child without running exit handlers or flushing stdio buffers copied from
        // the parent.
        _exit(clean ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(AfxGetRegistryKey(), "ZT Rezoruvi");
}

}  // namespace
