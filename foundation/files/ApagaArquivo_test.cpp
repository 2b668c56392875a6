/*
 * Checks on real files in a temporary folder what counts as removed, and that folders and empty
 * names are refused.
 */
#include "foundation/files/ApagaArquivo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/ZtTestRoot.h"

TEST(ApagaArquivo, RemovesAFileAndCountsAnAbsentOneAsRemoved) {
    ZtTempRoot root;
    const std::string arquivo = root.path() + "a.txt";
    std::ofstream(arquivo) << "x";
    EXPECT_TRUE(ApagaArquivo(arquivo));
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_TRUE(ApagaArquivo(arquivo));
    // Here even the parent folder is missing, which gives the same result as a missing file.
    EXPECT_TRUE(ApagaArquivo(root.path() + "nunca/existiu.txt"));
}

TEST(ApagaArquivo, NeverRemovesAFolderOrAnEmptyName) {
    ZtTempRoot root;
    const std::string pasta = root.path() + "pasta";
    std::filesystem::create_directory(pasta);
    EXPECT_FALSE(ApagaArquivo(pasta));
    // The refusal must also leave the folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(pasta));
    EXPECT_FALSE(ApagaArquivo(""));
}
