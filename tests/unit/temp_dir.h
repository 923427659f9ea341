// A fresh directory for each test, removed with all it holds afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <glib.h>

class TempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar *made = g_dir_make_tmp("vyn-unit-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
    g_free(made);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string &name) const { return dir + "/" + name; }
  // Writes a file in the directory and gives its path.
  std::string write(const std::string &name, const std::string &text) const {
    std::ofstream(path(name)) << text;
    return path(name);
  }

  std::string dir;
};
