// An interaction that records what the engine said and answers each question by its title.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/impressao/interacao.h"

namespace ensino::teste {

class InteracaoRegistrada : public framework::Interacao {
  public:
    void mensagem(const std::string& texto, const std::string& titulo,
                  framework::Icone icone) override {
        mensagens.push_back({titulo, texto});
        icones.push_back(icone);
    }
    bool pergunta(const std::string& texto, const std::string& titulo, bool padraoSim) override {
        perguntas.push_back({titulo, texto});
        padroes.push_back(padraoSim);
        auto it = respostas.find(titulo);
        return it == respostas.end() ? padraoSim : it->second;
    }
    void configurarAssinaturas(const std::string& entidade) override {
        ++configuracoes;
        entidadeConfigurada = entidade;
    }

    std::vector<std::pair<std::string, std::string>> mensagens;  // (title, text)
    std::vector<framework::Icone> icones;
    std::vector<std::pair<std::string, std::string>> perguntas;
    std::vector<bool> padroes;
    std::map<std::string, bool> respostas;  // by title
    int configuracoes = 0;
    std::string entidadeConfigurada;  // of the last configurarAssinaturas
};

}  // namespace ensino::teste
