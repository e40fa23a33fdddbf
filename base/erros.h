// The program's own exception kinds. Database errors are ensino::db::ErroBanco.
#pragma once

#include <stdexcept>
#include <string>

namespace ensino::base {

// Ends an operation after the user has already been told why. Never reported.
class AbortoSilencioso : public std::exception {
  public:
    const char* what() const noexcept override { return "Operação cancelada"; }
};

// Text that should have been a number or a date. The kind, when known, lets the message name
// what was typed wrong ("Data Inválida.") instead of guessing.
class ErroConversao : public std::runtime_error {
  public:
    enum class Tipo { DataOuNumero, Data, Numero };
    explicit ErroConversao(const std::string& mensagem, Tipo tipo = Tipo::DataOuNumero)
        : std::runtime_error(mensagem), tipo_(tipo) {}
    Tipo tipo() const { return tipo_; }

  private:
    Tipo tipo_;
};

// A refusal or failure the program explains itself, in Portuguese, ready to show as it is
// (ledger not posted up to the period end, an invalid period, a missing file).
class ErroUsuario : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace ensino::base
