// The demo municipality's year, before it becomes ledger rows: entities, catalogues, bank accounts,
// revenue items and expense records with their annual amounts. Built from the exercise and the
// seed; the ledger generator (razao.cpp) cuts each annual amount into postings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ensino::demo::plano {

using Centavos = int64_t;

// How an annual amount spreads over the months (weights, not normalised).
using PesosMensais = std::array<double, 12>;

struct Pessoa {
    std::string nome, cargo, cpf;
};

struct Entidade {
    int codigo = 0;
    std::string nome;
    std::string adm;
    int tipo = 0;
    Pessoa autoridade, contador, tesoureiro, ordenador, financas;
};

// Opening balance of a bank account and the previous years' resource it belongs to.
struct Abertura {
    std::string fongrupo;  // 91..98
    std::string vingrupo, vincodigo;
    Centavos valor = 0;
};

struct ContaBancaria {
    std::string chave;
    int ug = 1;
    std::string balco;  // ledger account of the money (1111...)
    std::string banco, agencia, recur;
    std::string conta;  // entity's number with its check digit, "12345-6"; empty: no register row
    std::string contaXml;  // court's format: digits without the check digit
    std::string dv;
    std::string vingrupo, vincodigo;
    bool cadastroSemXml = false;  // register row without CONTA_XML (found by its number)
    bool falhasDeConta = false;   // some ledger rows carry only the court's code
    std::vector<Abertura> aberturas;
};

enum class Natureza { Imposto, Transferencia, Rendimento, OperacaoCredito, Outra };

struct Receita {
    int ug = 1;
    std::string codre, fongrupo, vingrupo, vincodigo;
    std::string conta;  // ContaBancaria::chave
    Natureza natureza = Natureza::Transferencia;
    Centavos arrecadado = 0;         // gross collected in the year
    bool fundeb = false;             // 20 % withheld for FUNDEB
    std::string contaDeducao;        // 6213... other deductions (discounts, refunds)
    double fracaoDeducao = 0;        // of each collection
    Centavos previsaoInicial = 0;    // forecast (5211)
    Centavos previsaoAdicional = 0;  // later forecast (5212); 0: none
    PesosMensais pesos{};
};

enum class Execucao { Pessoal, Custeio, Capital };

// One economic category of an expense record: the ledger's commitments carry it.
struct Detalhe {
    std::string catec;
    Centavos empenhado = 0;
};

struct Ficha {
    int numero = 0;
    int ug = 1;
    std::string funcao, subfuncao, programa, catec;
    std::string fongrupo, vingrupo, vincodigo;
    std::string conta;       // bank account that pays
    std::string fonteDdr;    // resource group of the availability control (9x: earlier years)
    bool consorcio = false;  // executed through the consortium accounts, no record number
    Execucao execucao = Execucao::Custeio;
    std::vector<Detalhe> detalhes;
    Centavos dotacaoInicial = 0;
    Centavos dotacaoAtualizada = 0;
    PesosMensais pesos{};
};

// Monthly transfer of own resources into one education application code.
struct Reclassificacao {
    std::string vingrupo, vincodigo;
    Centavos anual = 0;
};

struct Plano {
    int exercicio = 2024;
    std::string cidade;
    std::string cnpj, endereco, ibge;
    std::vector<Entidade> entidades;
    std::map<std::string, std::string> fontes;         // FONGRUPO -> name
    std::map<std::string, std::string> aplicacoes;     // VINGRUPO+VINCODIGO -> name
    std::map<std::string, std::string> receitasNomes;  // ledger code -> name
    std::map<std::string, std::string> categorias;     // CATEC -> name
    std::map<std::string, std::string> subfuncoes;     // code -> name
    std::vector<ContaBancaria> contas;
    std::vector<Receita> receitas;
    std::vector<Ficha> fichas;
    std::vector<Reclassificacao> reclassificacoes;
    // FUNDEF balance of earlier years (control accounts 89211), per application group.
    std::vector<std::pair<std::string, Centavos>> saldoFundef;
    Centavos repasseDecendial = 0;  // own resources moved into education accounts in the year
    Centavos duodecimo = 0;         // monthly transfers to the legislature, year total
    Centavos caixaEscolar = 0;      // school cash withdrawals, year total
    // The share of each planned commitment of own resources (group 01) in education that is
    // committed: the appropriations run above what the year applies.
    double execucaoPropria = 1.0;
    // The education foundation (an entity of indirect administration): its bank account
    // (ContaBancaria::chave), its opening balance and the year's transfers it receives and
    // spends, month by month.
    std::string contaFundacao;
    Centavos aberturaFundacao = 0;
    Centavos repasseFundacao = 0, gastoFundacao = 0;  // per month
    Pessoa usuario;                                   // the demo user's name and CPF
};

Plano montar(int exercicio, uint64_t semente);

const ContaBancaria& conta(const Plano& p, const std::string& chave);

// "3.1.90.11.00" -> 90
int modalidade(const std::string& catec);

}  // namespace ensino::demo::plano
