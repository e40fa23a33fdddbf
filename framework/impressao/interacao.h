// How the engine talks to the user in the middle of work without showing a window itself:
// messages (`MostraMensagem`), Yes/No questions, the signature settings (the wait window is the
// destination's: modulo_relatorio.h).
// The desktop program implements it with dialogs; ensino-cli with stderr and command-line
// answers (InteracaoTexto below).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ensino::framework {

enum class Icone { Informacao, Aviso, Erro, Pergunta };

class Interacao {
  public:
    virtual ~Interacao() = default;

    // A message with an OK button. A text with markup ("<" and "</" or "/>") is meant for the
    // formatted-text dialog; carriage returns are line breaks.
    virtual void mensagem(const std::string& texto, const std::string& titulo = "Atenção",
                          Icone icone = Icone::Informacao) = 0;

    // A Yes/No question; `padraoSim` tells which button is the default. True is Yes.
    virtual bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) = 0;

    // The signature settings ("Configurar Assinaturas"), modal, showing first the entity the
    // caller asked about (its normalised code; empty: the window's first entity). Nothing where
    // there is none.
    virtual void configurarAssinaturas(const std::string& entidade = {}) { (void)entidade; }
};

// A message on a terminal line: "title: text", or the text alone when it already opens with its
// title ("Atenção: O seguinte erro ocorreu: ...", "Atenção!"), which a dialog shows apart.
inline std::string linhaDeMensagem(const std::string& titulo, const std::string& texto) {
    const size_t n = titulo.size();
    if (n > 0 && texto.compare(0, n, titulo) == 0 &&
        (texto.size() == n || texto[n] == ':' || texto[n] == '!'))
        return texto;
    return titulo + ": " + texto;
}

// Without windows: messages go to a stream (stderr in ensino-cli) and questions get a fixed
// answer chosen on the command line. Everything said is also kept, for tests and logs.
class InteracaoTexto : public Interacao {
  public:
    explicit InteracaoTexto(std::ostream* saida = nullptr, bool resposta = false)
        : saida_(saida), resposta_(resposta) {}

    void mensagem(const std::string& texto, const std::string& titulo = "Atenção",
                  Icone icone = Icone::Informacao) override {
        (void)icone;
        mensagens_.push_back(texto);
        if (saida_) *saida_ << semRetornos(linhaDeMensagem(titulo, texto)) << "\n";
    }
    bool pergunta(const std::string& texto, const std::string& titulo, bool) override {
        perguntas_.push_back(texto);
        if (saida_)
            *saida_ << titulo << ": " << semRetornos(texto) << " -> " << (resposta_ ? "Sim" : "Não")
                    << "\n";
        return resposta_;
    }

    void responder(bool resposta) { resposta_ = resposta; }
    const std::vector<std::string>& mensagens() const { return mensagens_; }
    const std::vector<std::string>& perguntas() const { return perguntas_; }

  private:
    static std::string semRetornos(std::string t) {
        for (char& c : t)
            if (c == '\r') c = '\n';
        return t;
    }
    std::ostream* saida_;
    bool resposta_;
    std::vector<std::string> mensagens_, perguntas_;
};

}  // namespace ensino::framework
