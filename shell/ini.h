// INI files in the Windows syntax (VORA.INI, the credentials file): section and key names compare
// without regard to case, the first of repeated keys wins, and writing a key changes its line
// alone (the file is shared with the suite's other modules, whose users keep alternatives in
// commented-out lines). Values come back as UTF-8 whether the file is UTF-8 or the suite's WIN1252.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "db/banco.h"

namespace ensino::shell {

class ArquivoIni {
  public:
    // Reads the file now; a missing file reads as empty. Unreadable file: base::ErroUsuario.
    explicit ArquivoIni(std::filesystem::path arquivo);
    ~ArquivoIni();
    ArquivoIni(ArquivoIni&&) noexcept;
    ArquivoIni& operator=(ArquivoIni&&) noexcept;

    bool existe() const { return existe_; }
    const std::filesystem::path& arquivo() const { return arquivo_; }

    bool tem(std::string_view secao, std::string_view chave) const;
    bool temSecao(std::string_view secao) const;
    // The value with surrounding blanks and quotes removed; `padrao` when the key is missing.
    // A key written with an empty value reads as empty, not as the default.
    std::string ler(std::string_view secao, std::string_view chave,
                    std::string_view padrao = {}) const;

    // Sets one key and saves the file at once (replacing it whole only after the new text is
    // written). Only the key's own line changes (its first line in the section, the one read); a
    // new key is one line after the section's last key line, a new section goes at the end:
    // every other byte stays, comments, blank lines, encoding and line ends included. A value
    // or name with a line break is refused. Failure: base::ErroUsuario naming the file.
    void gravar(std::string_view secao, std::string_view chave, std::string_view valor);

  private:
    std::string lerComoEsta();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::filesystem::path arquivo_;
    bool existe_ = false;
    bool win1252_ = false;
    bool crlf_ = false;
};

// One-shot forms: each call reads the file anew.
std::string lerIni(const std::filesystem::path& arquivo, std::string_view secao,
                   std::string_view chave, std::string_view padrao = {});
void gravarIni(const std::filesystem::path& arquivo, std::string_view secao, std::string_view chave,
               std::string_view valor);

// True when the bytes are well-formed UTF-8.
using db::utf8Valido;

}  // namespace ensino::shell
