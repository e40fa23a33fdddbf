/*
 * Builds the fictitious budget year of one municipality in memory: catalogues, entities, bank
 * accounts, revenue items and expense records. montar creates one Construtor and runs its steps in
 * a fixed order; they share the plan under construction and a single random generator, so each
 * draw taken shifts the draws after it. Amounts start as round figures in reais, are scaled and
 * given noise, and end as whole centavos. The tax step returns the FUNDEB withholding, montar
 * derives the tax base from the revenue built so far, and the education step sizes its spending
 * from both. At the end montar names the categories in use and refuses a revenue code that has no
 * name.
 */
#include "demo/plano.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <tuple>

#include "demo/aleatorio.h"

namespace ensino::demo::plano {

namespace {

// January comes first. The rows do not share one total: this one adds up to 12, kFolha to 12.9 and
// a noMes result to 1, so an entry cannot be read alone as a fixed fraction of the year.
constexpr PesosMensais kUniforme{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Property tax: single payment with discount in February, instalments until November.
constexpr PesosMensais kIptu{0.4, 2.2, 1.4, 1.1, 1, 1, 1, 1, 1, 1, 0.9, 0.3};
// Vehicle tax: paid in the first quarter.
constexpr PesosMensais kIpva{3.5, 3, 2, 0.4, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3};
// Payroll: the thirteenth salary in December.
constexpr PesosMensais kFolha{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.9};
// Works: slow start, most of it in the second half.
constexpr PesosMensais kObras{0.2, 0.4, 0.7, 0.9, 1, 1.1, 1.2, 1.3, 1.3, 1.3, 1.3, 1.2};
// Schools close in January and July.
constexpr PesosMensais kEscolar{0.3, 1.1, 1.2, 1.1, 1.1, 1.1, 0.4, 1.1, 1.1, 1.1, 1.1, 0.9};

// Puts the whole amount in a single month, for quotas paid once a year. The braces zero the other
// eleven entries. mes runs from 1 to 12 and is not checked: noMes(12) sets index 11, and 0 or 13
// would write outside the array.
PesosMensais noMes(int mes) {
    PesosMensais p{};
    p[mes - 1] = 1;
    return p;
}

Centavos centavos(double reais) {
    return static_cast<Centavos>(std::llround(reais * 100.0));
}

// Check digits of a CPF (11 digits) or CNPJ (14 digits), mod 11.
std::string comDigitos(std::string base, bool cnpj) {
    // The second digit is computed over the base plus the first digit, which is why n is read
    // again in each round. CPF example: 111444777 gives the sum 162, remainder 8, digit 3; with
    // that 3 appended the sum is 204, remainder 6, digit 5, so the result ends in 35.
    for (int rodada = 0; rodada < 2; ++rodada) {
        int soma = 0;
        int n = static_cast<int>(base.size());
        for (int i = 0; i < n; ++i) {
            // For a CNPJ the weights run 2 to 9 from the right and then start again at 2, so
            // twelve digits get 5 4 3 2 9 8 7 6 5 4 3 2. For a CPF they fall to 2 at the last
            // digit without wrapping: 10 to 2 in the first round, 11 to 2 in the second.
            int peso = cnpj ? 2 + (n - 1 - i) % 8 : n + 1 - i;
            soma += (base[i] - '0') * peso;
        }
        int r = soma % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit in one character, so both
        // become 0. The others, 2 to 10, give 9 down to 1.
        base += static_cast<char>('0' + (r < 2 ? 0 : 11 - r));
    }
    return base;
}

// Takes nine draws, one per digit, and lets comDigitos add the last two. The punctuation is cut
// from the eleven digits as 3, 3, 3 and 2, so the base must have exactly nine digits.
std::string cpf(Aleatorio& a) {
    std::string b;
    for (int i = 0; i < 9; ++i) b += static_cast<char>('0' + a.inteiro(0, 9));
    std::string d = comDigitos(b, false);
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

// Fixes the first two digits and the 0001 block and draws the six between them. That makes the
// twelve digits comDigitos expects, and the fourteen it returns are cut as 2, 3, 3, 4 and 2.
std::string cnpj(Aleatorio& a) {
    std::string b = "46";
    for (int i = 0; i < 6; ++i) b += static_cast<char>('0' + a.inteiro(0, 9));
    b += "0001";
    std::string d = comDigitos(b, true);
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
           "-" + d.substr(12, 2);
}

// Bank check digit, mod 11 with weights 2..9 from the right; 10 is written "X".
std::string dvConta(const std::string& numero) {
    int soma = 0, peso = 2;
    for (auto it = numero.rbegin(); it != numero.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // r lies between 1 and 11. An exact multiple of 11 gives 11, which is written as 0, and 10 is
    // the one case that needs a letter.
    int r = 11 - soma % 11;
    if (r == 11) return "0";
    if (r == 10) return "X";
    return std::string(1, static_cast<char>('0' + r));
}

// The map is built on the first call and kept for the rest of the program, so callers may hold
// references and iterators into it. The key is the two-digit element, the fourth part of a
// category code.
const std::map<std::string, std::string>& nomesDeElemento() {
    static const std::map<std::string, std::string> m{
        {"01", "Aposentadorias, Reserva Remunerada e Reformas"},
        {"03", "Pensões do RPPS e do Militar"},
        {"04", "Contratação por Tempo Determinado"},
        {"05", "Outros Benefícios Previdenciários do Servidor"},
        {"11", "Vencimentos e Vantagens Fixas - Pessoal Civil"},
        {"13", "Obrigações Patronais"},
        {"16", "Outras Despesas Variáveis - Pessoal Civil"},
        {"30", "Material de Consumo"},
        {"36", "Outros Serviços de Terceiros - Pessoa Física"},
        {"39", "Outros Serviços de Terceiros - Pessoa Jurídica"},
        {"41", "Contribuições"},
        {"47", "Obrigações Tributárias e Contributivas"},
        {"48", "Outros Auxílios Financeiros a Pessoas Físicas"},
        {"51", "Obras e Instalações"},
        {"52", "Equipamentos e Material Permanente"},
        {"59", "Pensões Especiais"},
        {"61", "Aquisição de Imóveis"},
        {"70", "Rateio pela Participação em Consórcio Público"},
        {"71", "Principal da Dívida Contratual Resgatado"},
        {"91", "Sentenças Judiciais"},
        {"92", "Despesas de Exercícios Anteriores"},
        {"94", "Indenizações e Restituições Trabalhistas"},
        {"96", "Ressarcimento de Despesas de Pessoal Requisitado"},
    };
    return m;
}

// Expects the dotted form with two-digit parts at the end, such as 3.1.90.91.09. The element sits
// at position 7 and the detail at position 10. That example becomes "Sentenças Judiciais - Det.
// 09", while detail 00 keeps the plain element name. A code shorter than ten characters makes
// substr throw.
std::string nomeDeCategoria(const std::string& catec) {
    static const std::map<std::string, std::string> especiais{
        {"3.3.90.30.07", "Material de Consumo - Gêneros de Alimentação"},
        {"3.3.90.39.41", "Serviços de Terceiros PJ - Fornecimento de Alimentação"},
        {"3.3.90.47.12", "Obrigações Tributárias - Contribuição para o PIS/PASEP"},
        {"3.3.91.39.34", "Serviços de Terceiros PJ - Intraorçamentário - Limpeza"},
        {"3.3.91.39.44", "Serviços de Terceiros PJ - Intraorçamentário - Água e Esgoto"},
    };
    // Full codes with a name of their own are answered before the code is taken apart, so they
    // skip both the "Det." suffix and the length limit below.
    if (auto it = especiais.find(catec); it != especiais.end()) return it->second;
    std::string elemento = catec.substr(7, 2);
    std::string sub = catec.substr(10, 2);
    auto it = nomesDeElemento().find(elemento);
    // An element outside the table still gets a name, so a new category in the plan does not fail
    // here; it shows up under the generic text.
    std::string nome = it != nomesDeElemento().end() ? it->second : "Outras Despesas";
    if (sub != "00") nome += " - Det. " + sub;
    if (nome.size() > 60) nome.resize(60);
    return nome;
}

// Holds the plan while it is being filled. The helpers valor, contaBancaria, receita and ficha do
// the drawing and appending; the steps declared after them supply the tables. Once the steps are
// done montar moves p out, and the object is of no further use.
struct Construtor {
    Plano p;
    Aleatorio a;
    double escala;
    // Records are numbered from 1 in creation order, across all entities. The number also decides
    // which records have their allocation cut, so a record inserted in the middle changes that
    // choice for the ones after it.
    int proximaFicha = 1;

    // The size factor is the first draw after seeding and stays fixed, so all amounts that go
    // through valor grow or shrink together and keep their proportions, apart from the noise.
    Construtor(int exercicio, uint64_t semente) : a(semente) {
        p.exercicio = exercicio;
        escala = a.entre(0.85, 1.25);
    }

    // Annual amount of an item: the base in reais, the municipality's size, a little noise.
    Centavos valor(double reais, bool ruido = true) {
        return centavos(reais * escala * (ruido ? a.entre(0.92, 1.08) : 1.0));
    }

    // Appends one account and takes its draws in a set order: branch, number, then one for each
    // opening balance. chave is the name by which revenue, expenses and the conta lookup refer to
    // the account; it is not the account number. The three flags at the end are positional, so
    // check their order when adding a call.
    void contaBancaria(std::string chave, int ug, std::string balco, std::string banco,
                       std::string recur, std::string vin, std::string cod,
                       std::vector<Abertura> aberturas, bool semRegistro = false,
                       bool cadastroSemXml = false, bool falhas = false) {
        ContaBancaria c;
        c.chave = std::move(chave);
        c.ug = ug;
        c.balco = std::move(balco);
        c.banco = std::move(banco);
        c.agencia = std::to_string(a.inteiro(1000, 6999));
        // The check digit is computed from the bare branch number, since the right side is
        // evaluated before the assignment. Branch 1234 becomes 1234-3.
        c.agencia = c.agencia + "-" + dvConta(c.agencia);
        c.recur = std::move(recur);
        c.vingrupo = std::move(vin);
        c.vincodigo = std::move(cod);
        c.cadastroSemXml = cadastroSemXml;
        c.falhasDeConta = falhas;
        // Five random digits followed by the account's position in the list. As the random part
        // has a fixed length and the position differs, no two accounts can share a number. The
        // draw happens even when the account turns out to have no registration, which keeps the
        // sequence the same in both cases.
        std::string numero =
            std::to_string(a.inteiro(10000, 99999)) + std::to_string(p.contas.size());
        // A cash box has no bank registration: its number, check digit and combined form keep
        // their default values, while the openings below are still filled in.
        if (!semRegistro) {
            c.contaXml = numero;
            c.dv = dvConta(numero);
            c.conta = numero + "-" + c.dv;
        }
        // The openings arrive as unscaled base amounts in centavos. They are turned back into
        // reais because valor expects reais, and come out with the municipality's size and their
        // own noise.
        for (auto& ab : aberturas) ab.valor = valor(static_cast<double>(ab.valor) / 100.0);
        c.aberturas = std::move(aberturas);
        p.contas.push_back(std::move(c));
    }

    // Appends one revenue item and returns a reference to it, so that a caller can set a deduction
    // or replace the forecast. Use the reference before the next receita call, since that call
    // grows the list. An amount drawn in the argument list is drawn before the forecast draws made
    // in here.
    Receita& receita(int ug, std::string codre, std::string fon, std::string vin, std::string cod,
                     std::string conta, Natureza nat, Centavos arrecadado,
                     const PesosMensais& pesos, bool fundeb = false) {
        Receita r;
        r.ug = ug;
        r.codre = std::move(codre);
        r.fongrupo = std::move(fon);
        r.vingrupo = std::move(vin);
        r.vincodigo = std::move(cod);
        r.conta = std::move(conta);
        r.natureza = nat;
        r.arrecadado = arrecadado;
        r.fundeb = fundeb;
        r.pesos = pesos;
        // The forecast is derived from the amount collected, not the other way round: it lands
        // within 7 % above or below it.
        r.previsaoInicial = centavos(static_cast<double>(arrecadado) / 100.0 * a.entre(0.93, 1.07));
        // One item in three gets a later forecast: a re-estimate during the year.
        if (p.receitas.size() % 3 == 0)
            r.previsaoAdicional = std::max<Centavos>(
                100, centavos(static_cast<double>(arrecadado) / 100.0 * a.entre(0.03, 0.08)));
        p.receitas.push_back(std::move(r));
        return p.receitas.back();
    }

    // Appends one expense record with its detail lines and allocation, and returns it for last
    // adjustments, to be made before the next ficha call. It takes exactly two draws whatever the
    // amount, the number of details or the branch taken below. With no details given, the record
    // gets a single line under its own category.
    Ficha& ficha(int ug, std::string funcao, std::string sub, std::string catec, std::string fon,
                 std::string vin, std::string cod, std::string conta, Execucao ex,
                 Centavos empenhado, const PesosMensais& pesos,
                 std::vector<std::string> detalhes = {}) {
        Ficha f;
        f.numero = proximaFicha++;
        f.ug = ug;
        f.funcao = std::move(funcao);
        f.subfuncao = std::move(sub);
        // The programme depends on the function first: outside education (12) it is 0001. Inside
        // it, early childhood (365) gets 0011, fundamental education (361) 0010 and the other
        // sub-functions 0012. The fields of f are read here because the parameters have already
        // been moved from.
        f.programa = f.funcao == "12" ? (f.subfuncao == "365"   ? "0011"
                                         : f.subfuncao == "361" ? "0010"
                                                                : "0012")
                                      : "0001";
        f.catec = std::move(catec);
        f.fongrupo = std::move(fon);
        f.vingrupo = std::move(vin);
        f.vincodigo = std::move(cod);
        f.conta = std::move(conta);
        // By default both source fields agree. The FUNDEF records overwrite this one afterwards.
        f.fonteDdr = f.fongrupo;
        f.execucao = ex;
        f.pesos = pesos;
        if (detalhes.empty()) detalhes.push_back(f.catec);
        // Whole centavos are split evenly and the last line takes the remainder, so nothing is
        // lost: 1000 over three lines gives 333, 333 and 334.
        Centavos parte = empenhado / static_cast<Centavos>(detalhes.size());
        for (size_t i = 0; i < detalhes.size(); ++i) {
            Centavos v = i + 1 == detalhes.size()
                             ? empenhado - parte * static_cast<Centavos>(detalhes.size() - 1)
                             : parte;
            // Each line commits at least 100 centavos. That can lift the record above the amount
            // asked for: 250 over five lines is 50 each, raised to 100 each, 500 in all.
            f.detalhes.push_back({detalhes[i], std::max<Centavos>(v, 100)});
        }
        // Summed again from the lines, because the floor may have changed them. The allocation
        // must be based on what is really committed, and callers that need a record's amount read
        // it from its lines too.
        Centavos total = 0;
        for (auto& d : f.detalhes) total += d.empenhado;
        double e = static_cast<double>(total) / 100.0;
        // One record in four had its allocation cut during the year, the others got more.
        if (f.numero % 4 == 0) {
            // The updated allocation is at least the committed total in both branches. Here the
            // initial one is 8 to 15 % above that total, so the update is a cut; in the other
            // branch it starts 3 to 12 % below, so the update is an increase.
            f.dotacaoInicial = centavos(e * a.entre(1.08, 1.15));
            f.dotacaoAtualizada = centavos(e * a.entre(1.0, 1.05));
        } else {
            f.dotacaoInicial = centavos(e * a.entre(0.88, 0.97));
            f.dotacaoAtualizada = centavos(e * a.entre(1.0, 1.05));
        }
        if (f.dotacaoAtualizada == f.dotacaoInicial) f.dotacaoAtualizada += 100;
        p.fichas.push_back(std::move(f));
        return p.fichas.back();
    }

    // The steps run in the order montar gives them. educacao reads the account openings made by
    // contas and relies on revenue names registered by receitasTributarias, and fundacao adds to
    // the entity list that entidades assigns as a whole.
    void catalogos();
    void entidades();
    void contas();
    Centavos receitasTributarias();  // returns the FUNDEB withholding
    void educacao(Centavos retencao, Centavos baseImpostos);
    void demaisDespesas();
    void fundacao();
};

// Fills the fixed tables and takes no draws, so rows can be added here without changing the
// figures of the plan. A new source, application group or sub-function used further down needs its
// row written here by hand: montar derives only the category names and checks only the revenue
// names.
void Construtor::catalogos() {
    p.fontes = {
        {"01", "TESOURO"},
        {"02", "TRANSFERÊNCIAS E CONVÊNIOS ESTADUAIS-VINCULADOS"},
        {"03", "RECURSOS PRÓPRIOS DE FUNDOS ESPECIAIS DE DESPESA-VINCULADOS"},
        {"04", "RECURSOS PRÓPRIOS DA ADMINISTRAÇÃO INDIRETA"},
        {"05", "TRANSFERÊNCIAS E CONVÊNIOS FEDERAIS-VINCULADOS"},
        {"06", "OUTRAS FONTES DE RECURSOS"},
        {"07", "OPERAÇÕES DE CRÉDITO"},
        {"08", "EMENDAS PARLAMENTARES INDIVIDUAIS"},
        {"91", "TESOURO - EXERCÍCIOS ANTERIORES"},
        {"92", "TRANSFERÊNCIAS ESTADUAIS - EXERCÍCIOS ANTERIORES"},
        {"93", "FUNDOS ESPECIAIS - EXERCÍCIOS ANTERIORES"},
        {"94", "ADMINISTRAÇÃO INDIRETA - EXERCÍCIOS ANTERIORES"},
        {"95", "TRANSFERÊNCIAS FEDERAIS - EXERCÍCIOS ANTERIORES"},
        {"96", "OUTRAS FONTES - EXERCÍCIOS ANTERIORES"},
        {"97", "OPERAÇÕES DE CRÉDITO - EXERCÍCIOS ANTERIORES"},
        {"98", "EMENDAS PARLAMENTARES - EXERCÍCIOS ANTERIORES"},
    };
    // The key is the group and the code run together, so 261 and 003 become 261003. The
    // reclassification amounts in educacao are gathered under the same six-character form.
    auto ap = [&](const char* g, const char* c, const char* nome) {
        p.aplicacoes[std::string(g) + c] = nome;
    };
    ap("110", "000", "GERAL");
    ap("112", "000", "ENSINO - TESOURO - EDUCAÇÃO INFANTIL");
    ap("113", "000", "ENSINO - TESOURO - ENSINO FUNDAMENTAL");
    ap("200", "000", "EDUCAÇÃO - GERAL");
    ap("200", "003", "EDUCAÇÃO - CONTA CENTRALIZADORA");
    ap("201", "000", "EDUCAÇÃO - DINHEIRO DIRETO NA ESCOLA - PDDE");
    ap("202", "000", "EDUCAÇÃO - ALIMENTAÇÃO ESCOLAR - PNAE");
    ap("203", "000", "EDUCAÇÃO - OPERAÇÕES DE CRÉDITO");
    ap("204", "000", "EDUCAÇÃO - TRANSPORTE ESCOLAR ESTADUAL");
    ap("205", "000", "EDUCAÇÃO - TRANSPORTE ESCOLAR ESTADUAL - CONVÊNIO");
    ap("206", "000", "EDUCAÇÃO - TRANSPORTE ESCOLAR ESTADUAL - OUTROS");
    ap("207", "000", "EDUCAÇÃO - TRANSPORTE ESCOLAR - PNATE");
    ap("210", "000", "EDUCAÇÃO INFANTIL");
    ap("211", "001", "EDUCAÇÃO INFANTIL - RENDIMENTOS DE APLICAÇÕES");
    ap("212", "000", "EDUCAÇÃO INFANTIL - CRECHE");
    ap("213", "000", "EDUCAÇÃO INFANTIL - PRÉ-ESCOLA");
    ap("220", "000", "ENSINO FUNDAMENTAL");
    ap("221", "001", "ENSINO FUNDAMENTAL - RENDIMENTOS DE APLICAÇÕES");
    ap("230", "000", "SALÁRIO-EDUCAÇÃO");
    ap("232", "000", "SALÁRIO-EDUCAÇÃO - PROGRAMAS DO FNDE");
    ap("233", "000", "SALÁRIO-EDUCAÇÃO - OUTROS PROGRAMAS");
    ap("240", "000", "EDUCAÇÃO ESPECIAL");
    ap("241", "001", "EDUCAÇÃO ESPECIAL - RENDIMENTOS DE APLICAÇÕES");
    ap("242", "000", "EDUCAÇÃO - CONVÊNIOS FEDERAIS DE CAPITAL");
    ap("243", "000", "EDUCAÇÃO - CONSTRUÇÃO DE CRECHES");
    ap("250", "000", "FUNDEF - OUTRAS DESPESAS DE CAPITAL");
    ap("251", "000", "FUNDEF - MAGISTÉRIO");
    ap("252", "000", "FUNDEF - OUTRAS DESPESAS");
    ap("253", "000", "FUNDEF - RENDIMENTOS DE APLICAÇÕES");
    ap("260", "702", "FUNDEB - COMPLEMENTAÇÃO DA UNIÃO - VAAT");
    ap("260", "703", "FUNDEB - COMPLEMENTAÇÃO DA UNIÃO - VAAR");
    ap("261", "000", "FUNDEB - PROFISSIONAIS DA EDUCAÇÃO BÁSICA (70%)");
    ap("261", "003", "FUNDEB - PROFISSIONAIS DA EDUCAÇÃO BÁSICA - VAAR");
    ap("262", "000", "FUNDEB - DEMAIS DESPESAS (30%)");
    ap("262", "003", "FUNDEB - DEMAIS DESPESAS - VAAR");
    ap("263", "001", "FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO VAAF");
    ap("263", "002", "FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO VAAT");
    ap("263", "003", "FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO VAAR");
    ap("263", "004", "FUNDEB - RENDIMENTOS DA COMPLEMENTAÇÃO ETI");
    ap("271", "000", "FUNDEB - COMPLEMENTAÇÃO VAAF - PROFISSIONAIS");
    ap("272", "002", "FUNDEB - COMPLEMENTAÇÃO VAAT - PROFISSIONAIS");
    ap("273", "002", "FUNDEB - COMPLEMENTAÇÃO VAAT - DEMAIS DESPESAS");
    ap("274", "000", "FUNDEB - COMPLEMENTAÇÃO ETI");
    // Nine federal agreements, 280 to 288, numbered 1 to 9 in their names, and below them nine
    // state ones, 291 to 299, numbered the same way. Nothing is registered for 289 and 290.
    for (int g = 280; g <= 288; ++g)
        p.aplicacoes[std::to_string(g) + "000"] =
            "EDUCAÇÃO - CONVÊNIO " + std::to_string(g - 279) + " DA UNIÃO";
    for (int g = 291; g <= 299; ++g)
        p.aplicacoes[std::to_string(g) + "000"] =
            "EDUCAÇÃO - CONVÊNIO " + std::to_string(g - 290) + " DO ESTADO";
    ap("310", "000", "SAÚDE - GERAL");
    ap("320", "000", "SAÚDE - TRANSFERÊNCIAS ESTADUAIS");
    ap("312", "000", "ENSINO - TESOURO - ENCARGOS");
    ap("800", "000", "EDUCAÇÃO - EMENDAS PARLAMENTARES");
    ap("801", "000", "EDUCAÇÃO - EMENDAS PARLAMENTARES - CAPITAL");
    ap("900", "000", "EDUCAÇÃO - OUTRAS FONTES");
    ap("901", "000", "EDUCAÇÃO - OUTRAS FONTES - CAPITAL");

    p.subfuncoes = {
        {"031", "Ação Legislativa"},
        {"122", "Administração Geral"},
        {"128", "Formação de Recursos Humanos"},
        {"244", "Assistência Comunitária"},
        {"272", "Previdência do Regime Estatutário"},
        {"301", "Atenção Básica"},
        {"302", "Assistência Hospitalar e Ambulatorial"},
        {"306", "Alimentação e Nutrição"},
        {"361", "Ensino Fundamental"},
        {"362", "Ensino Médio"},
        {"363", "Ensino Profissional"},
        {"364", "Ensino Superior"},
        {"365", "Educação Infantil"},
        {"366", "Educação de Jovens e Adultos"},
        {"367", "Educação Especial"},
        {"368", "Educação Básica"},
        {"451", "Infraestrutura Urbana"},
        {"781", "Transporte Aéreo"},
        {"782", "Transporte Rodoviário"},
        {"783", "Transporte Ferroviário"},
        {"784", "Transporte Hidroviário"},
        {"785", "Transportes Especiais"},
        {"843", "Serviço da Dívida Interna"},
    };
}

// Sets up the municipality, its town hall, its council and the demo user. The order of the
// statements is part of the result, because each new person takes nine draws for a CPF.
void Construtor::entidades() {
    p.cidade = "VILA SERENA";
    p.cnpj = cnpj(a);
    p.endereco = "Praça da Matriz, 100 - Centro - CEP 13999-000";
    p.ibge = "3599" + std::to_string(a.inteiro(100, 999));
    // Draws a new CPF each time it is called, so someone who holds two posts must be copied and
    // not created twice.
    auto pessoa = [&](const char* nome, const char* cargo) { return Pessoa{nome, cargo, cpf(a)}; };
    Entidade pm;
    pm.codigo = 1;
    pm.nome = "PREFEITURA MUNICIPAL DE VILA SERENA";
    pm.adm = "D";
    pm.tipo = 1;
    pm.autoridade = pessoa("ANTÔNIO CARLOS MENDES", "PREFEITO MUNICIPAL");
    pm.contador = pessoa("MARIA APARECIDA DOS SANTOS", "CONTADORA - CRC 1SP234567/O-8");
    pm.tesoureiro = pessoa("JOSÉ ROBERTO FERREIRA", "TESOUREIRO");
    pm.ordenador = pessoa("LUCIANA PEREIRA LIMA", "SECRETÁRIA MUNICIPAL DE EDUCAÇÃO");
    pm.financas = pessoa("PAULO HENRIQUE OLIVEIRA", "SECRETÁRIO MUNICIPAL DE FINANÇAS");
    Entidade cm;
    cm.codigo = 2;
    cm.nome = "CÂMARA MUNICIPAL DE VILA SERENA";
    cm.adm = "D";
    cm.tipo = 2;
    cm.autoridade = pessoa("RICARDO ALVES COSTA", "PRESIDENTE DA CÂMARA");
    cm.contador = pessoa("FERNANDA RIBEIRO", "CONTADORA - CRC 1SP345678/O-1");
    cm.tesoureiro = pessoa("MARCOS VINÍCIUS SOUZA", "DIRETOR FINANCEIRO");
    // The same person holds both posts. Copying keeps the CPF equal in both and takes no draws.
    cm.ordenador = cm.autoridade;
    cm.financas = cm.tesoureiro;
    // Assigns the whole list, so anything added to it earlier would be lost. The foundation is
    // appended in a later step.
    p.entidades = {pm, cm};
    p.usuario = Pessoa{"USUÁRIO DE DEMONSTRAÇÃO", "", cpf(a)};
}

// Opens the bank accounts. The openings use the sources of the 90s, which the catalogue describes
// as earlier years, while revenue collected in the year uses the sources below 10. The order of
// the calls matters twice: for the draws, and because an account's position is part of its number.
void Construtor::contas() {
    // Gives the amount before scaling; contaBancaria applies size and noise. Scaling it here as
    // well would count the municipality's size twice.
    auto ab = [](const char* fon, const char* vin, const char* cod, double reais) {
        return Abertura{fon, vin, cod, centavos(reais)};
    };
    contaBancaria("GERAL", 1, "111110200", "001", "GERAL", "110", "000",
                  {ab("91", "110", "000", 12e6)}, false, false, true);
    contaBancaria("GERAL_APLIC", 1, "111115001", "001", "GERAL APLICACAO", "110", "000",
                  {ab("91", "110", "000", 15e6)});
    // One account can hold money from several sources. Each opening is scaled and given noise
    // separately, so the proportions between the three vary a little with the seed.
    contaBancaria(
        "EF_PROPRIO", 1, "111110200", "001", "ENSINO FUND PROP", "220", "000",
        {ab("91", "220", "000", 2.5e6), ab("93", "220", "000", 40e3), ab("94", "220", "000", 25e3)},
        false, false, true);
    contaBancaria("EI_PROPRIO", 1, "111110200", "104", "ED INFANTIL PROP", "210", "000",
                  {ab("91", "210", "000", 1.8e6)});
    contaBancaria("EF_FUNDO", 1, "111115004", "001", "FUNDO RF EDUC", "220", "000",
                  {ab("91", "220", "000", 8e6)});
    contaBancaria("ESPECIAL_APLIC", 1, "111115099", "104", "ED ESPEC APLIC", "240", "000",
                  {ab("91", "240", "000", 300e3)});
    contaBancaria("EDUC_200", 1, "111110200", "001", "EDUCACAO CENTRAL", "200", "003",
                  {ab("91", "200", "003", 150e3)});
    contaBancaria("FUNDEB", 1, "111110200", "001", "FUNDEB", "261", "000",
                  {ab("92", "261", "000", 3e6)}, false, false, true);
    contaBancaria("FUNDEB_APLIC", 1, "111115001", "001", "FUNDEB APLICACAO", "261", "000",
                  {ab("92", "261", "000", 6e6)});
    contaBancaria("VAAF", 1, "111110200", "001", "FUNDEB VAAF", "271", "000",
                  {ab("95", "271", "000", 50e3)});
    contaBancaria("VAAT", 1, "111110200", "001", "FUNDEB VAAT", "272", "002",
                  {ab("95", "272", "002", 400e3)});
    contaBancaria("VAAR", 1, "111110200", "001", "FUNDEB VAAR", "261", "003",
                  {ab("95", "261", "003", 80e3)});
    contaBancaria("ETI", 1, "111110200", "001", "FUNDEB ETI", "274", "000",
                  {ab("95", "274", "000", 150e3)});
    contaBancaria("SAL_EDUC", 1, "111110200", "001", "SALARIO EDUCACAO", "230", "000",
                  {ab("95", "230", "000", 900e3)}, false, true, true);
    contaBancaria("SAL_EDUC_POUP", 1, "111115002", "104", "SAL EDUC POUP", "230", "000",
                  {ab("95", "230", "000", 1.5e6)});
    contaBancaria("PNAE", 1, "111110601", "001", "PNAE", "202", "000",
                  {ab("95", "202", "000", 120e3)});
    contaBancaria("PNATE", 1, "111111900", "001", "PNATE", "207", "000",
                  {ab("95", "207", "000", 60e3)});
    contaBancaria("PDDE", 1, "111113000", "001", "PDDE", "201", "000",
                  {ab("95", "201", "000", 35e3)});
    // The cash held by the schools: no bank code, and the flag for having no registration set. It
    // still has a key, so expenses can be charged to it like to the other accounts.
    contaBancaria("CAIXA_PDDE", 1, "111110100", "", "CAIXA ESCOLAR", "201", "000",
                  {ab("95", "201", "000", 8e3)}, true);
    contaBancaria("TRANSP_EST", 1, "111110200", "104", "TRANSP ESC SP", "204", "000",
                  {ab("92", "204", "000", 70e3)}, false, true);
    // Shared by most of the agreements in educacao, whatever their application group, so its
    // balance mixes many groups. Only two of them start with an opening.
    contaBancaria("CONVENIOS", 1, "111110200", "104", "CONVENIOS EDUC", "280", "000",
                  {ab("95", "280", "000", 200e3), ab("98", "281", "000", 30e3)});
    contaBancaria("FUNDEF", 1, "111110200", "001", "FUNDEF", "251", "000",
                  {ab("92", "251", "000", 1e6), ab("92", "252", "000", 250e3)});
    contaBancaria("FUNDEF_APLIC", 1, "111115003", "001", "FUNDEF APLICACAO", "253", "000",
                  {ab("92", "253", "000", 400e3)});
    contaBancaria("OPER_CRED", 1, "111110200", "104", "OPER CRED EDUC", "203", "000",
                  {ab("97", "203", "000", 100e3)});
    contaBancaria("SAUDE", 1, "111110200", "001", "SAUDE SUS", "310", "000",
                  {ab("95", "310", "000", 2e6)});
    contaBancaria("CAMARA", 2, "111110200", "001", "CAMARA", "110", "000",
                  {ab("91", "110", "000", 400e3)});
    // The FUNDEF balance of earlier years, in the control accounts, matches the money held for it.
    for (const auto& c : p.contas)
        if (c.chave == "FUNDEF" || c.chave == "FUNDEF_APLIC")
            for (const auto& ab2 : c.aberturas) p.saldoFundef.push_back({ab2.vingrupo, ab2.valor});
}

// Adds the foundation with its people, its account and three amounts of its own. It appends to the
// entity list and therefore has to run after entidades. Other steps that draw must stay before it
// if their figures are to be kept.
void Construtor::fundacao() {
    auto pessoa = [&](const char* nome, const char* cargo) { return Pessoa{nome, cargo, cpf(a)}; };
    Entidade fu;
    fu.codigo = 3;
    fu.nome = "FUNDAÇÃO MUNICIPAL DE EDUCAÇÃO DE VILA SERENA";
    fu.adm = "I";
    fu.tipo = 3;
    fu.autoridade = pessoa("CLÁUDIA MARTINS ROCHA", "PRESIDENTE DA FUNDAÇÃO");
    fu.contador = pessoa("EDUARDO NUNES BARBOSA", "CONTADOR - CRC 1SP456789/O-2");
    fu.tesoureiro = pessoa("SILVIA REGINA CAMPOS", "DIRETORA FINANCEIRA");
    fu.ordenador = fu.autoridade;
    fu.financas = fu.tesoureiro;
    p.entidades.push_back(fu);
    // Its opening balance is posted with its movement, not with the other accounts' openings.
    contaBancaria("FUNDACAO", 3, "111110200", "104", "FUNDACAO EDUC", "220", "000", {});
    // Holds the account's key, to be looked up with conta, not its number.
    p.contaFundacao = "FUNDACAO";
    // Three separate draws on the same size factor. The noise can push the spending slightly above
    // the transfer: at the extremes 88 * 1.08 is about 95.0 and 95 * 0.92 is 87.4, while the
    // opening stays far larger than that gap.
    p.aberturaFundacao = valor(180e3);
    p.repasseFundacao = valor(95e3);
    p.gastoFundacao = valor(88e3);
}

// Creates the taxes, their interest and fines, the transfers and the general and health revenue,
// and adds up what FUNDEB withholds from the transfers. It also registers revenue names that
// educacao uses again without naming them, such as 19990111 and 16100111.
Centavos Construtor::receitasTributarias() {
    // Registers the name of a revenue code. Naming the same code again just overwrites it. Each
    // code passed to receita needs a name by the end, or montar throws.
    auto nome = [&](const std::string& c, const std::string& n) { p.receitasNomes[c] = n; };
    const auto I = Natureza::Imposto;
    const auto T = Natureza::Transferencia;

    // Own taxes.
    struct Imposto {
        const char* codigo;
        const char* nome;
        double reais;
        const PesosMensais* pesos;
        const char* deducao;
        double fracao;
    };
    const Imposto impostos[] = {
        {"11125001", "IPTU - Principal", 24e6, &kIptu, "621330000", 0.03},
        {"11120111", "IPTU - Principal - Lançamentos Complementares", 150e3, &kIptu, "", 0},
        {"11125301", "ITBI - Principal", 5.5e6, &kUniforme, "", 0},
        {"11145111", "ISS - Principal", 26e6, &kUniforme, "621320000", 0.004},
        {"11145121", "ISS - Simples Nacional - Principal", 3e6, &kUniforme, "", 0},
        {"11130311", "IRRF - Rendimentos do Trabalho - Principal", 7.5e6, &kFolha, "", 0},
        {"11130321", "IRRF - Rendimentos do Capital - Principal", 200e3, &kUniforme, "", 0},
        {"11130341", "IRRF - Outros Rendimentos - Principal", 900e3, &kUniforme, "", 0},
        {"11125003", "IPTU - Dívida Ativa - Principal", 3.2e6, &kUniforme, "", 0},
        {"11120113", "IPTU - Lançamentos Complementares - Dívida Ativa", 60e3, &kUniforme, "", 0},
        {"11125303", "ITBI - Dívida Ativa - Principal", 40e3, &kUniforme, "", 0},
        {"11145113", "ISS - Dívida Ativa - Principal", 1.1e6, &kUniforme, "", 0},
        {"11145123", "ISS - Simples Nacional - Dívida Ativa", 150e3, &kUniforme, "", 0},
        {"11130313", "IRRF - Trabalho - Dívida Ativa", 10e3, &kUniforme, "", 0},
        {"11130323", "IRRF - Capital - Dívida Ativa", 5e3, &kUniforme, "", 0},
        {"11130343", "IRRF - Outros Rendimentos - Dívida Ativa", 8e3, &kUniforme, "", 0},
    };
    // Amounts are recorded gross. Only rows with a positive fraction receive a deduction account
    // and its share; montar takes that share out when it works out the tax base.
    for (const auto& i : impostos) {
        nome(i.codigo, i.nome);
        auto& r = receita(1, i.codigo, "01", "110", "000", "GERAL", I, valor(i.reais), *i.pesos);
        if (i.fracao > 0) {
            r.contaDeducao = i.deducao;
            r.fracaoDeducao = i.fracao;
        }
    }
    // Interest and fines of each tax and of its overdue debt.
    struct Radical {
        const char* radical;
        const char* nome;
        double reais;
    };
    // Seven-digit stems. One suffix digit completes them to the eight digits of a revenue code, so
    // nine stems and six suffixes give 54 items.
    const Radical radicais[] = {
        {"1112011", "IPTU Complementar", 8e3},
        {"1112012", "IPTU Complementar - Outros", 4e3},
        {"1112500", "IPTU", 320e3},
        {"1112530", "ITBI", 30e3},
        {"1113031", "IRRF Trabalho", 2e3},
        {"1113032", "IRRF Capital", 1e3},
        {"1113034", "IRRF Outros", 1.5e3},
        {"1114511", "ISS", 180e3},
        {"1114512", "ISS Simples Nacional", 25e3},
    };
    // Each suffix carries a text and a factor on the stem's amount. For IPTU, 1112500 with suffix
    // 4 becomes 11125004 with a base of 320,000 * 1.6 = 512,000. Suffixes 1 and 3 are absent
    // because the tax table above uses them for the principal and the overdue debt.
    const std::pair<char, std::pair<const char*, double>> sufixos[] = {
        {'2', {"Multas e Juros de Mora", 1.0}},
        {'4', {"Multas e Juros da Dívida Ativa", 1.6}},
        {'5', {"Multas", 0.15}},
        {'6', {"Juros de Mora", 0.12}},
        {'7', {"Multas da Dívida Ativa", 0.1}},
        {'8', {"Juros da Dívida Ativa", 0.08}},
    };
    for (const auto& rad : radicais)
        for (const auto& [digito, s] : sufixos) {
            std::string codigo = std::string(rad.radical) + digito;
            nome(codigo, std::string(rad.nome) + " - " + s.first);
            receita(1, codigo, "01", "110", "000", "GERAL", I, valor(rad.reais * s.second),
                    kUniforme);
        }

    // Constitutional transfers; most of them lose 20 % to FUNDEB at the source.
    struct Transf {
        const char* codigo;
        const char* nome;
        double reais;
        PesosMensais pesos;
        bool fundeb;
    };
    const Transf transf[] = {
        {"17115111", "Cota-Parte do FPM - Cota Mensal", 52e6, kUniforme, true},
        {"17115121", "Cota-Parte do FPM - 1% Cota entregue em Dezembro", 2.1e6, noMes(12), false},
        {"17115131", "Cota-Parte do FPM - 1% Cota entregue em Julho", 2e6, noMes(7), false},
        {"17115141", "Cota-Parte do FPM - 1% Cota entregue em Setembro", 1e6, noMes(9), false},
        {"17115201", "Cota-Parte do ITR - Principal", 450e3, kUniforme, true},
        {"17115501", "Cota-Parte do IOF-Ouro", 1.5e3, kUniforme, false},
        {"17196101", "Transferência do ICMS - Desoneração - LC 87/96", 180e3, kUniforme, true},
        {"17215001", "Cota-Parte do ICMS - Principal", 88e6, kUniforme, true},
        {"17215101", "Cota-Parte do IPVA - Principal", 24e6, kIpva, true},
        {"17215201", "Cota-Parte do IPI - Municípios", 1.1e6, kUniforme, true},
        {"17295301", "Outras Participações na Receita do Estado", 600e3, kUniforme, true},
    };
    Centavos retencao = 0;
    for (const auto& t : transf) {
        nome(t.codigo, t.nome);
        auto& r =
            receita(1, t.codigo, "01", "110", "000", "GERAL", T, valor(t.reais), t.pesos, t.fundeb);
        // One fifth of each marked item, dropping the fraction of a centavo: 1234567 withholds
        // 246913. The revenue item itself keeps the gross amount, so the withholding exists only
        // in this sum and in the item's flag.
        if (t.fundeb) retencao += r.arrecadado / 5;
    }

    // Other revenue of the treasury and health (outside the education demonstratives).
    nome("11210111", "Taxas pelo Exercício do Poder de Polícia");
    receita(1, "11210111", "01", "110", "000", "GERAL", Natureza::Outra, valor(1.2e6), kUniforme);
    nome("16100111", "Serviços Administrativos e Comerciais Gerais");
    receita(1, "16100111", "01", "110", "000", "GERAL", Natureza::Outra, valor(300e3), kUniforme);
    nome("19990111", "Outras Receitas Correntes");
    receita(1, "19990111", "01", "110", "000", "GERAL", Natureza::Outra, valor(250e3), kUniforme);
    nome("17135001", "Transferências do SUS - Atenção Primária");
    receita(1, "17135001", "05", "310", "000", "SAUDE", T, valor(9e6), kUniforme);
    nome("17135101", "Transferências do SUS - Média e Alta Complexidade");
    receita(1, "17135101", "05", "310", "000", "SAUDE", T, valor(3.5e6), kUniforme);
    nome("17235001", "Transferências do Estado - Saúde");
    receita(1, "17235001", "02", "320", "000", "SAUDE", T, valor(1.2e6), kUniforme);
    return retencao;
}

// Builds education revenue and expenses in blocks: FUNDEB, the old FUNDEF balance, linked
// transfers, then own resources. Both parameters are in centavos. Spending is mostly sized as a
// share of the money that pays for it, so a change in a revenue amount carries through to the
// records below it.
void Construtor::educacao(Centavos retencao, Centavos baseImpostos) {
    auto nome = [&](const std::string& c, const std::string& n) { p.receitasNomes[c] = n; };
    const auto T = Natureza::Transferencia;
    const auto Rend = Natureza::Rendimento;
    const auto P = Execucao::Pessoal;
    const auto C = Execucao::Custeio;
    const auto K = Execucao::Capital;
    // The way back from centavos, needed because centavos takes reais. Shares are therefore
    // applied in reais and rounded once at the end.
    auto reais = [](Centavos c) { return static_cast<double>(c) / 100.0; };

    nome("13210011", "Remuneração de Depósitos Bancários - Principal");
    nome("17515001", "Transferências do FUNDEB - Impostos e Transferências");
    nome("17155101", "Complementação da União ao FUNDEB - VAAF");
    nome("17155001", "Complementação da União ao FUNDEB - VAAT");
    nome("17155201", "Complementação da União ao FUNDEB - VAAR");
    nome("17155301", "Complementação da União ao FUNDEB - ETI");
    nome("19225101", "Restituições de Recursos do FUNDEB");

    // ---- FUNDEB revenue: the municipality gets back more than it loses (a gain).
    Centavos fundeb = centavos(reais(retencao) * a.entre(1.25, 1.38));
    // The second part is the difference and not a separate 30 %, so the two items always add up to
    // the whole: 1005 gives 703 and 302. The VAAT and VAAR splits below work the same way.
    Centavos f70 = fundeb * 7 / 10;
    receita(1, "17515001", "02", "261", "000", "FUNDEB", T, f70, kUniforme);
    receita(1, "17515001", "02", "262", "000", "FUNDEB", T, fundeb - f70, kUniforme);
    Centavos rend261 = valor(350e3), rend262 = valor(150e3), restit = valor(20e3);
    receita(1, "13210011", "02", "261", "000", "FUNDEB_APLIC", Rend, rend261, kUniforme);
    receita(1, "13210011", "02", "262", "000", "FUNDEB_APLIC", Rend, rend262, kUniforme);
    receita(1, "19225101", "02", "262", "000", "FUNDEB", Natureza::Outra, restit, kUniforme);

    // All eight amounts are drawn here, before the first receita call of the group takes its
    // forecast draws. Moving one of them into a call would change the sequence.
    Centavos vaaf = valor(800e3), vaat = valor(2.6e6), vaar = valor(650e3), eti = valor(380e3);
    Centavos rVaaf = valor(6e3), rVaat = valor(25e3), rVaar = valor(5e3), rEti = valor(3e3);
    receita(1, "17155101", "05", "271", "000", "VAAF", T, vaaf, kUniforme);
    Centavos vaat60 = vaat * 6 / 10;
    receita(1, "17155001", "05", "272", "002", "VAAT", T, vaat60, kUniforme);
    receita(1, "17155001", "05", "273", "002", "VAAT", T, vaat - vaat60, kUniforme);
    Centavos vaar70 = vaar * 7 / 10;
    receita(1, "17155201", "05", "261", "003", "VAAR", T, vaar70, kUniforme);
    receita(1, "17155201", "05", "262", "003", "VAAR", T, vaar - vaar70, kUniforme);
    receita(1, "17155301", "05", "274", "000", "ETI", T, eti, kUniforme);
    receita(1, "13210011", "05", "263", "001", "VAAF", Rend, rVaaf, kUniforme);
    receita(1, "13210011", "05", "263", "002", "VAAT", Rend, rVaat, kUniforme);
    receita(1, "13210011", "05", "263", "003", "VAAR", Rend, rVaar, kUniforme);
    receita(1, "13210011", "05", "263", "004", "ETI", Rend, rEti, kUniforme);

    // FUNDEB revenue except VAAR: the base of the 70 % for the professionals.
    Centavos baseFundeb =
        fundeb + rend261 + rend262 + restit + vaaf + rVaaf + vaat + rVaat + eti + rEti;
    // Aims at 74.5 to 76.5 % of the base, so that the spending on professionals sits a few points
    // above the 70 %.
    double alvoProfissionais = a.entre(0.745, 0.765);
    Centavos profissionais = centavos(reais(baseFundeb) * alvoProfissionais);

    // ---- FUNDEB expenses. Professionals (application groups 261, 271, 272, code not 003).
    std::vector<std::tuple<const char*, const char*, double>> prof = {
        // sub-function, category, share of the professionals' total
        {"365", "3.1.90.11.00", 0.22},  {"361", "3.1.90.13.00", 0.08},
        {"365", "3.1.90.13.00", 0.03},  {"361", "3.1.91.13.00", 0.06},
        {"361", "3.1.90.04.00", 0.03},  {"366", "3.1.90.11.00", 0.02},
        {"367", "3.1.90.11.00", 0.02},  {"368", "3.1.90.16.00", 0.01},
        {"122", "3.1.90.11.00", 0.015}, {"361", "3.1.90.92.00", 0.005},
        {"361", "3.1.90.96.00", 0.002}, {"361", "3.1.90.01.00", 0.004},
        {"361", "3.1.90.03.00", 0.002},
    };
    Centavos usados = 0;
    // The amounts are summed after rounding, so the closing record also absorbs the rounding
    // differences.
    for (auto& [sub, cat, parte] : prof) {
        Centavos v = centavos(reais(profissionais) * parte);
        usados += v;
        ficha(1, "12", sub, cat, "02", "261", "000", "FUNDEB", P, v, kFolha);
    }
    // These two payrolls are paid from their own complements and still count towards the same
    // target. That is why they are added to usados here, and taken out again when the FUNDEB
    // account's remaining money is worked out.
    Centavos profVaaf = centavos(reais(vaaf) * 0.75);
    Centavos profVaat = centavos(reais(vaat) * 0.55);
    ficha(1, "12", "361", "3.1.90.11.00", "05", "271", "000", "VAAF", P, profVaaf, kFolha);
    ficha(1, "12", "365", "3.1.90.11.00", "05", "272", "002", "VAAT", P, profVaat, kFolha);
    usados += profVaaf + profVaat;
    // The teachers of fundamental education take what is left of the target.
    ficha(1, "12", "361", "3.1.90.11.00", "02", "261", "000", "FUNDEB", P,
          std::max<Centavos>(profissionais - usados, valor(1e6)), kFolha);

    // Retired staff and court orders paid with FUNDEB money: deducted in the demonstratives.
    const std::vector<std::string> inat91 = {
        "3.1.90.91.09", "3.1.90.91.10", "3.1.90.91.15", "3.1.90.91.16",
        "3.1.90.91.23", "3.1.90.91.28", "3.1.90.91.30", "3.1.90.91.36",
        "3.1.90.91.45", "3.1.90.91.47", "3.1.90.91.53", "3.1.90.91.54",
        "3.1.90.91.56", "3.1.90.91.57", "3.1.90.91.58", "3.1.90.91.59"};
    // The unit for the small deducted records, 0.06 % of the professionals' total. The multiples
    // used below are 8, 2, 1, 2, 2, 1 and 1, which make 17. The calculation of the other FUNDEB
    // expenses subtracts 17 units, so the two must change together. These records come on top of
    // the professionals' target.
    double peq = reais(profissionais) * 0.0006;
    // Eight units over sixteen detail lines, half a unit each. The record is classed as running
    // cost and not as payroll, like the other deducted ones.
    ficha(1, "12", "361", "3.1.90.91.00", "02", "261", "000", "FUNDEB", C, centavos(peq * 8),
          kUniforme, inat91);
    ficha(1, "12", "361", "3.1.90.92.00", "02", "261", "000", "FUNDEB", C, centavos(peq * 2),
          kUniforme, {"3.1.90.92.03", "3.1.90.92.31", "3.1.90.92.59"});
    ficha(1, "12", "361", "3.1.90.94.00", "02", "261", "000", "FUNDEB", C, centavos(peq), kUniforme,
          {"3.1.90.94.03", "3.1.90.94.13"});
    ficha(1, "12", "361", "3.1.91.13.00", "02", "261", "000", "FUNDEB", C, centavos(peq * 2),
          kUniforme, {"3.1.91.13.10", "3.1.91.13.12", "3.1.91.13.21", "3.1.91.13.23"});
    ficha(1, "12", "361", "3.1.91.92.00", "02", "261", "000", "FUNDEB", C, centavos(peq * 2),
          kUniforme, {"3.1.91.92.06", "3.1.91.92.10", "3.1.91.92.18", "3.1.91.92.22"});
    ficha(1, "12", "361", "3.3.90.59.00", "02", "261", "000", "FUNDEB", C, centavos(peq),
          kUniforme);
    ficha(1, "12", "361", "3.3.90.92.00", "02", "261", "000", "FUNDEB", C, centavos(peq), kUniforme,
          {"3.3.90.92.59"});

    // VAAR and VAAT complements.
    ficha(1, "12", "361", "3.1.90.11.00", "05", "261", "003", "VAAR", P,
          centavos(reais(vaar) * 0.62), kFolha);
    ficha(1, "12", "361", "3.1.90.01.00", "05", "261", "003", "VAAR", C,
          centavos(reais(vaar) * 0.01), kUniforme);
    ficha(1, "12", "361", "3.1.90.03.00", "05", "261", "003", "VAAR", C,
          centavos(reais(vaar) * 0.01), kUniforme);
    ficha(1, "12", "361", "3.1.90.91.00", "05", "261", "003", "VAAR", C,
          centavos(reais(vaar) * 0.005), kUniforme, {"3.1.90.91.09"});
    ficha(1, "12", "361", "3.3.90.30.00", "05", "262", "003", "VAAR", C,
          centavos(reais(vaar) * 0.25), kEscolar);
    ficha(1, "12", "361", "3.3.90.39.00", "05", "260", "703", "VAAR", C,
          centavos(reais(vaar) * 0.05), kEscolar);
    ficha(1, "12", "365", "4.4.90.51.00", "05", "260", "702", "VAAT", K,
          centavos(reais(vaat) * 0.12), kObras);
    ficha(1, "12", "365", "4.5.90.61.00", "05", "260", "702", "VAAT", K,
          centavos(reais(vaat) * 0.03), kObras);
    ficha(1, "12", "365", "4.4.90.52.00", "05", "273", "002", "VAAT", K,
          centavos(reais(vaat) * 0.15), kObras);
    ficha(1, "12", "365", "3.3.90.30.00", "05", "273", "002", "VAAT", C,
          centavos(reais(vaat) * 0.10), kEscolar);
    ficha(1, "12", "365", "3.3.90.30.00", "05", "263", "002", "VAAT", C,
          centavos(reais(rVaat) * 0.9), kEscolar);
    ficha(1, "12", "361", "3.3.90.39.00", "05", "274", "000", "ETI", C, centavos(reais(eti) * 0.88),
          kEscolar);
    ficha(1, "12", "365", "3.1.90.01.00", "05", "274", "000", "ETI", C, centavos(reais(eti) * 0.01),
          kUniforme);
    ficha(1, "12", "365", "3.1.90.03.00", "05", "274", "000", "ETI", C, centavos(reais(eti) * 0.01),
          kUniforme);
    ficha(1, "12", "365", "3.1.90.91.00", "05", "274", "000", "ETI", C,
          centavos(reais(eti) * 0.005), kUniforme, {"3.1.90.91.10"});

    // The remaining FUNDEB (other expenses, 262) up to about 97 % of the revenue.
    Centavos outrasFundeb = centavos(reais(fundeb + rend261 + rend262 + restit) * 0.97) -
                            (profissionais - profVaaf - profVaat) - centavos(peq * 17);
    // Guarantees a positive amount to share out even if the professionals nearly exhaust the
    // revenue. The draw is taken in either case.
    outrasFundeb = std::max<Centavos>(outrasFundeb, valor(500e3));
    // These shares add up to 0.999; the court-order record after the loop takes the last 0.001. A
    // new row has to take its share from another one.
    const std::tuple<const char*, const char*, double, Execucao, const PesosMensais*> outras[] = {
        {"361", "3.3.90.39.00", 0.35, C, &kEscolar},
        {"361", "3.3.90.30.00", 0.20, C, &kEscolar},
        {"365", "3.3.90.39.00", 0.15, C, &kEscolar},
        {"782", "3.3.90.39.00", 0.10, C, &kEscolar},
        {"361", "4.4.90.52.00", 0.08, K, &kObras},
        {"365", "3.3.91.39.44", 0.03, C, &kUniforme},
        {"361", "3.3.91.39.34", 0.02, C, &kUniforme},
        {"367", "3.3.90.36.00", 0.02, C, &kEscolar},
        {"122", "3.3.90.39.00", 0.046, C, &kUniforme},
        {"361", "3.1.90.01.00", 0.002, C, &kUniforme},
        {"361", "3.1.90.03.00", 0.001, C, &kUniforme},
    };
    for (const auto& [sub, cat, parte, ex, pesos] : outras)
        ficha(1, "12", sub, cat, "02", "262", "000", "FUNDEB", ex,
              centavos(reais(outrasFundeb) * parte), *pesos);
    ficha(1, "12", "361", "3.1.90.91.00", "02", "262", "000", "FUNDEB", C,
          centavos(reais(outrasFundeb) * 0.001), kUniforme, {"3.1.90.91.30"});

    // ---- FUNDEF balance of earlier years: income and what is spent from it this year. Each
    // account pays out of what it holds.
    Centavos saldoMovimento = 0, saldoAplicacao = 0;
    for (const auto& c : p.contas)
        for (const auto& ab : c.aberturas) {
            if (c.chave == "FUNDEF") saldoMovimento += ab.valor;
            if (c.chave == "FUNDEF_APLIC") saldoAplicacao += ab.valor;
        }
    Centavos rendFundef = valor(48e3);
    receita(1, "13210011", "02", "253", "000", "FUNDEF_APLIC", Rend, rendFundef, kUniforme);
    // parte is a share of the whole account, not of the group's own balance. Groups 250 and 253
    // draw on the investment account including this year's income, the others on the current
    // account. The shares passed below total 0.70 for the first and 0.911 for the second, so
    // neither runs out.
    auto fundef = [&](const char* vin, const char* sub, const char* cat, double parte, Execucao ex,
                      std::vector<std::string> det = {}) {
        bool aplicacao = std::string(vin) == "250" || std::string(vin) == "253";
        double base = reais(aplicacao ? saldoAplicacao + rendFundef : saldoMovimento);
        auto& f = ficha(1, "12", sub, cat, "02", vin, "000", aplicacao ? "FUNDEF_APLIC" : "FUNDEF",
                        ex, centavos(base * parte), ex == P ? kFolha : kUniforme, std::move(det));
        // The record keeps source 02 as its own group, but this field points to the earlier-years
        // source 92, the one the FUNDEF openings were made under.
        f.fonteDdr = "92";
    };
    fundef("251", "361", "3.1.90.11.00", 0.55, P);
    fundef("251", "361", "3.1.90.13.00", 0.10, P);
    fundef("252", "361", "3.3.90.39.00", 0.18, C);
    fundef("252", "361", "4.4.90.52.00", 0.06, K);
    fundef("250", "361", "3.3.90.30.00", 0.40, C);
    fundef("253", "361", "3.3.90.30.00", 0.30, C);
    fundef("251", "361", "3.1.90.01.00", 0.005, C);
    fundef("251", "361", "3.1.90.92.00", 0.002, C, {"3.1.90.92.31"});
    fundef("251", "361", "3.1.90.03.00", 0.003, C);
    fundef("251", "361", "3.1.90.05.00", 0.003, C,
           {"3.1.90.05.21", "3.1.90.05.22", "3.1.90.05.23", "3.1.90.05.25", "3.1.90.05.27"});
    fundef("251", "361", "3.1.90.91.00", 0.002, C, {"3.1.90.91.10", "3.1.90.91.16"});
    fundef("252", "361", "3.1.90.01.00", 0.002, C);
    fundef("252", "361", "3.1.90.03.00", 0.002, C);
    fundef("252", "361", "3.1.90.05.00", 0.002, C, {"3.1.90.05.21"});

    // ---- Linked revenue (other than FUNDEB) and what it pays for.
    struct Vinculada {
        const char* codigo;
        const char* nome;
        const char* fon;
        const char* vin;
        const char* conta;
        double reais;
        const char* sub;
        const char* cat;
        Execucao ex;
    };
    const Vinculada vinculadas[] = {
        {"17145001", "Transferência do Salário-Educação", "05", "230", "SAL_EDUC", 3.6e6, "361",
         "3.3.90.39.00", C},
        {"17145101", "Transferências do FNDE - PDDE", "05", "201", "PDDE", 180e3, "361",
         "3.3.90.30.00", C},
        {"17145201", "Transferências do FNDE - PNAE", "05", "202", "PNAE", 1.45e6, "306",
         "3.3.90.30.00", C},
        {"17145301", "Transferências do FNDE - PNATE", "05", "207", "PNATE", 320e3, "782",
         "3.3.90.39.00", C},
        {"17145501", "Transferências do FNDE - Apoio à Educação Infantil", "05", "210", "CONVENIOS",
         260e3, "365", "3.3.90.30.00", C},
        {"17145601", "Transferências do FNDE - Educação em Tempo Integral", "05", "213",
         "CONVENIOS", 140e3, "361", "3.3.90.39.00", C},
        {"17145801", "Transferências do FNDE - Educação Especial", "05", "240", "CONVENIOS", 90e3,
         "367", "3.3.90.39.00", C},
        {"17149901", "Outras Transferências do FNDE", "05", "232", "CONVENIOS", 70e3, "361",
         "3.3.90.30.00", C},
        {"17245101", "Transferências de Convênios do Estado - Educação", "02", "212", "CONVENIOS",
         300e3, "365", "3.3.90.39.00", C},
        {"17295201", "Outras Transferências do Estado - Educação", "02", "220", "CONVENIOS", 450e3,
         "361", "3.3.90.39.00", C},
        {"17615101", "Transferências de Instituições Privadas - Educação", "02", "200", "CONVENIOS",
         40e3, "361", "3.3.90.30.00", C},
        {"17915101", "Outras Transferências - Educação", "05", "233", "CONVENIOS", 30e3, "361",
         "3.3.90.30.00", C},
        {"24125001", "Transferências de Capital - Salário-Educação", "05", "242", "CONVENIOS",
         250e3, "361", "4.4.90.52.00", K},
        {"24145101", "Transferências de Capital do FNDE - Educação", "05", "243", "CONVENIOS",
         400e3, "365", "4.4.90.51.00", K},
        {"24295101", "Transferências de Capital do Estado - Educação", "02", "280", "CONVENIOS",
         350e3, "361", "4.4.90.51.00", K},
        {"24325101", "Transferências de Capital de Municípios - Educação", "02", "281", "CONVENIOS",
         60e3, "361", "4.4.90.52.00", K},
        {"24415101", "Transferências de Capital de Instituições Privadas", "05", "282", "CONVENIOS",
         45e3, "365", "4.4.90.52.00", K},
        {"24615101", "Transferências de Capital de Pessoas Físicas", "02", "283", "CONVENIOS", 35e3,
         "367", "4.4.90.52.00", K},
        {"24915101", "Outras Transferências de Capital - Educação", "05", "284", "CONVENIOS", 25e3,
         "368", "4.4.90.52.00", K},
        {"21125001", "Operações de Crédito Internas - Educação", "07", "203", "OPER_CRED", 1.8e6,
         "361", "4.4.90.51.00", K},
        {"21225001", "Operações de Crédito Externas - Educação", "07", "203", "OPER_CRED", 120e3,
         "365", "4.4.90.51.00", K},
        {"17225201", "Transferência do Estado - Transporte Escolar", "02", "204", "TRANSP_EST",
         900e3, "782", "3.3.90.39.00", C},
        {"17225201", "Transferência do Estado - Transporte Escolar", "02", "205", "TRANSP_EST",
         60e3, "781", "3.3.90.39.00", C},
        {"17225201", "Transferência do Estado - Transporte Escolar", "02", "206", "TRANSP_EST",
         40e3, "783", "3.3.90.39.00", C},
    };
    for (const auto& v : vinculadas) {
        nome(v.codigo, v.nome);
        // Source 07 is borrowed money and gets its own nature, so it is not mixed with the
        // transfers in the rest of the table.
        Natureza nat = std::string(v.fon) == "07" ? Natureza::OperacaoCredito : T;
        // r stays valid through the ficha call below because that call grows the expense list, not
        // the revenue list. Capital rows use the works curve on both sides; the others come in
        // evenly and are spent on the school calendar.
        auto& r = receita(1, v.codigo, v.fon, v.vin, "000", v.conta, nat, valor(v.reais),
                          v.ex == K ? kObras : kUniforme);
        ficha(1, "12", v.sub, v.cat, v.fon, v.vin, "000", v.conta, v.ex,
              centavos(reais(r.arrecadado) * a.entre(0.82, 0.96)), v.ex == K ? kObras : kEscolar);
    }
    // The remaining agreements, one small item each, on the codes already in the catalogue.
    const char* codigosConvenio[] = {"17145101", "17145201", "17245101", "17295201", "17149901",
                                     "17615101", "17915101", "24145101", "24295101", "24415101",
                                     "24615101", "24915101", "17145001"};
    const char* gruposConvenio[] = {"285", "286", "287", "288", "291", "292", "293",
                                    "294", "295", "296", "297", "298", "299"};
    const char* subs[] = {"361", "365", "367", "368"};
    // The remainders of i vary source, sub-function and category without another table. For i = 3
    // the source is 02, the group 288, the sub-function 368, the category 3.3.90.39.00 and the
    // base 17,500.
    for (size_t i = 0; i < std::size(gruposConvenio); ++i) {
        std::string fon = i % 2 ? "02" : "05";
        auto& r = receita(1, codigosConvenio[i], fon, gruposConvenio[i], "000", "CONVENIOS", T,
                          valor(10e3 + 2.5e3 * static_cast<double>(i)), kUniforme);
        ficha(1, "12", subs[i % 4], i % 3 ? "3.3.90.30.00" : "3.3.90.39.00", fon, gruposConvenio[i],
              "000", "CONVENIOS", C, centavos(reais(r.arrecadado) * a.entre(0.80, 0.95)), kEscolar);
    }
    // Revenue forecast and never collected (other sources).
    {
        // The forecast is written by hand because receita derives it from the amount collected,
        // which is zero here. What it set by itself, possibly the floor of 100 centavos, is
        // replaced.
        auto& r = receita(1, "17915101", "06", "200", "000", "CONVENIOS", T, 0, kUniforme);
        r.previsaoInicial = 0;
        r.previsaoAdicional = valor(50e3);
    }
    // Smaller sources: special funds, indirect administration, parliamentary amendments, others.
    nome("17195101", "Transferências de Emendas Parlamentares Individuais");
    struct Fonte {
        const char* codigo;
        const char* fon;
        const char* vin;
        const char* conta;
        double reais;
        const char* sub;
    };
    const Fonte fontes[] = {
        {"19990111", "03", "220", "EF_PROPRIO", 60e3, "361"},
        {"16100111", "04", "210", "EI_PROPRIO", 40e3, "365"},
        {"17195101", "08", "800", "CONVENIOS", 150e3, "361"},
        {"17195101", "08", "200", "CONVENIOS", 40e3, "365"},
        {"19990111", "06", "801", "CONVENIOS", 15e3, "365"},
        {"19990111", "06", "900", "CONVENIOS", 20e3, "361"},
        {"19990111", "06", "901", "CONVENIOS", 10e3, "368"},
    };
    // The spending is a flat 85 % with no draw. The names for 19990111 and 16100111 come from
    // receitasTributarias; only the amendments' code had to be named here.
    for (const auto& f : fontes) {
        auto& r = receita(1, f.codigo, f.fon, f.vin, "000", f.conta, Natureza::Outra,
                          valor(f.reais), kUniforme);
        ficha(1, "12", f.sub, "3.3.90.30.00", f.fon, f.vin, "000", f.conta, C,
              centavos(reais(r.arrecadado) * 0.85), kEscolar);
    }
    // Income of linked money kept in investments.
    const std::tuple<const char*, const char*, const char*, const char*, double> rendimentos[] = {
        {"05", "230", "000", "SAL_EDUC_POUP", 90e3},  {"05", "202", "000", "PNAE", 12e3},
        {"05", "207", "000", "PNATE", 4e3},           {"07", "203", "000", "OPER_CRED", 25e3},
        {"01", "211", "001", "EI_PROPRIO", 180e3},    {"01", "221", "001", "EF_FUNDO", 420e3},
        {"01", "241", "001", "ESPECIAL_APLIC", 15e3}, {"02", "212", "000", "CONVENIOS", 3e3},
    };
    // Only yields under source 01 are collected. They raise the own resources available for
    // education below, while the yields of linked money stay with their own groups.
    Centavos rendimentosProprios = 0;
    for (const auto& [fon, vin, cod, conta, r] : rendimentos) {
        auto& rec = receita(1, "13210011", fon, vin, cod, conta, Rend, valor(r), kUniforme);
        if (std::string(fon) == "01") rendimentosProprios += rec.arrecadado;
    }

    // ---- School cash: part of PDDE is spent through the schools' cash.
    p.caixaEscolar = valor(24e3);
    // The schools spend 90 % of the cash they were given, charged to the cash box and not to the
    // PDDE bank account.
    ficha(1, "12", "361", "3.3.90.30.00", "05", "201", "000", "CAIXA_PDDE", C,
          centavos(reais(p.caixaEscolar) * 0.9), kEscolar);

    // ---- Own resources in education: about 27-29 % of the tax base with the FUNDEB withholding.
    double alvoProprio = a.entre(0.272, 0.288);
    // The withholding already counts towards the share, so only the rest has to be spent directly,
    // and the yields are added on top. With a tax base of 240 million, a target of 28 %, a
    // withholding of 33 and yields of 0.6, this gives 67.2 - 33 + 0.6 = 34.8 million.
    Centavos proprio = centavos(reais(baseImpostos) * alvoProprio) - retencao + rendimentosProprios;
    // What the year commits of it: with the withholding and less the yields, 26 % of the tax
    // base, so the minimum is met by a little at the year's end, not yet in its first months.
    // Drawing nothing, it leaves the rest of the demo as it was.
    p.execucaoPropria =
        std::clamp((reais(baseImpostos) * 0.26 - reais(retencao) + reais(rendimentosProprios)) /
                       reais(proprio),
                   0.0, 1.0);
    // One expense paid from own resources. parte is a weight when conta6 is set and a direct
    // fraction of the own resources when it is not, so the two kinds of row cannot be compared or
    // summed as they stand.
    struct Propria {
        const char* fon;
        const char* vin;
        const char* cod;
        const char* sub;
        const char* cat;
        double parte;
        Execucao ex;
        const char* conta;
        bool conta6;  // counts in the minimum application (otherwise outside its conditions)
        std::vector<std::string> detalhes;
    };
    const std::vector<Propria> proprias = {
        {"01", "220", "000", "361", "3.1.90.13.00", 0.04, P, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "361", "3.1.91.13.00", 0.03, P, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "361", "3.3.90.39.00", 0.05, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "361", "3.3.90.30.00", 0.03, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "366", "3.1.90.11.00", 0.02, P, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "368", "3.3.90.39.00", 0.01, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "122", "3.1.90.11.00", 0.04, P, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "782", "3.3.90.39.00", 0.03, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "781", "3.3.90.39.00", 0.0005, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "783", "3.3.90.39.00", 0.0005, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "784", "3.3.90.39.00", 0.0005, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "785", "3.3.90.39.00", 0.0005, C, "EF_PROPRIO", true, {}},
        {"01", "220", "000", "361", "4.4.90.51.00", 0.02, K, "EF_PROPRIO", true, {}},
        {"01", "221", "001", "361", "3.3.90.30.00", 0.01, C, "EF_PROPRIO", true, {}},
        {"01", "200", "000", "361", "3.3.90.36.00", 0.005, C, "EF_PROPRIO", true, {}},
        {"01", "200", "000", "122", "3.3.90.39.00", 0.01, C, "EF_PROPRIO", true, {}},
        {"01", "200", "000", "365", "3.3.90.30.00", 0.005, C, "EI_PROPRIO", true, {}},
        {"01", "200", "003", "361", "3.3.90.39.00", 0.003, C, "EDUC_200", true, {}},
        {"01", "210", "000", "365", "3.1.90.11.00", 0.18, P, "EI_PROPRIO", true, {}},
        {"01", "210", "000", "365", "3.1.90.13.00", 0.035, P, "EI_PROPRIO", true, {}},
        {"01", "210", "000", "365", "3.3.90.39.00", 0.05, C, "EI_PROPRIO", true, {}},
        {"01", "210", "000", "365", "3.3.90.30.00", 0.02, C, "EI_PROPRIO", true, {}},
        {"01", "210", "000", "365", "4.4.90.52.00", 0.01, K, "EI_PROPRIO", true, {}},
        {"01", "212", "000", "365", "3.3.90.39.00", 0.02, C, "EI_PROPRIO", true, {}},
        {"01", "213", "000", "365", "3.3.90.30.00", 0.01, C, "EI_PROPRIO", true, {}},
        {"01", "211", "001", "365", "3.3.90.30.00", 0.005, C, "EI_PROPRIO", true, {}},
        {"01", "240", "000", "367", "3.1.90.11.00", 0.03, P, "EF_PROPRIO", true, {}},
        {"01", "241", "001", "367", "3.3.90.30.00", 0.003, C, "EF_PROPRIO", true, {}},
        {"01", "312", "000", "361", "3.3.90.39.00", 0.01, C, "EF_PROPRIO", true, {}},
        {"01", "112", "000", "365", "3.3.90.39.00", 0.01, C, "EI_PROPRIO", true, {}},
        {"01", "113", "000", "361", "3.3.90.30.00", 0.008, C, "EF_PROPRIO", true, {}},
        {"03", "220", "000", "361", "3.3.90.39.00", 0.0015, C, "EF_PROPRIO", true, {}},
        {"04", "210", "000", "365", "3.3.90.30.00", 0.001, C, "EI_PROPRIO", true, {}},
        // Outside the minimum's conditions: retired staff, excluded categories, modalities 71,
        // 73 and 74, secondary and higher education, teacher training.
        {"01", "220", "000", "361", "3.1.90.01.00", 0.01, C, "EF_PROPRIO", false, {}},
        {"01",
         "220",
         "000",
         "361",
         "3.3.90.47.00",
         0.001,
         C,
         "EF_PROPRIO",
         false,
         {"3.3.90.47.12"}},
        {"01",
         "220",
         "000",
         "361",
         "3.3.90.30.00",
         0.001,
         C,
         "EF_PROPRIO",
         false,
         {"3.3.90.30.07"}},
        {"01",
         "220",
         "000",
         "361",
         "3.3.90.39.00",
         0.001,
         C,
         "EF_PROPRIO",
         false,
         {"3.3.90.39.41"}},
        {"01", "220", "000", "361", "3.3.73.70.00", 0.001, C, "EF_PROPRIO", false, {}},
        {"01", "220", "000", "361", "3.3.74.41.00", 0.001, C, "EF_PROPRIO", false, {}},
        {"01", "220", "000", "362", "3.3.90.39.00", 0.001, C, "EF_PROPRIO", false, {}},
        {"01", "200", "000", "363", "3.3.90.39.00", 0.001, C, "EF_PROPRIO", false, {}},
        {"01", "200", "000", "364", "3.3.90.48.00", 0.002, C, "EF_PROPRIO", false, {}},
        {"01", "200", "000", "128", "3.3.90.39.00", 0.002, C, "EF_PROPRIO", false, {}},
    };
    // The counted weights come to 0.6985, and with the anchor to 0.8985. Dividing each by this sum
    // makes the counted records use the whole of proprio, so a row can be added without
    // rebalancing the rest. The anchor's effective share is therefore 0.2 / 0.8985, about 22.3 %.
    double somaContadas = 0.2;  // the anchor below takes 20 %
    for (const auto& pr : proprias)
        if (pr.conta6) somaContadas += pr.parte;
    // Returns a copy of the table, which lives until the ficha call that receives it has finished;
    // ficha stores its own.
    auto pesosDe = [&](Execucao ex) { return ex == P ? kFolha : ex == K ? kObras : kEscolar; };
    std::map<std::string, Centavos> porAplicacao;  // own money per application code
    for (const auto& pr : proprias) {
        // Rows outside the minimum are not normalised: their 2.1 % of the own resources is spent
        // in addition to the counted records. The weight 0.18, in contrast, becomes about 20 %.
        double parte = pr.conta6 ? pr.parte / somaContadas : pr.parte;
        auto& f = ficha(1, "12", pr.sub, pr.cat, pr.fon, pr.vin, pr.cod, pr.conta, pr.ex,
                        centavos(reais(proprio) * parte), pesosDe(pr.ex), pr.detalhes);
        // Sources 03 and 04 also appear in the table, but they are not treasury money and must
        // stay out of the reclassification. The amount is read from the detail lines, since the
        // floor in ficha may have raised it.
        if (std::string(pr.fon) == "01") {
            Centavos total = 0;
            for (auto& d : f.detalhes) total += d.empenhado;
            porAplicacao[std::string(pr.vin) + pr.cod] += total;
        }
    }
    {
        // The anchor, the teachers' payroll of fundamental education. It is created after the
        // loop, and its weight appears both in the starting value of somaContadas and in this
        // product, so the two must stay equal.
        auto& f = ficha(1, "12", "361", "3.1.90.11.00", "01", "220", "000", "EF_PROPRIO", P,
                        centavos(reais(proprio) * 0.2 / somaContadas), kFolha);
        // The first line is enough because a record created without details has just one. A record
        // with several lines would have to be summed.
        porAplicacao["220000"] += f.detalhes.front().empenhado;
    }
    // A consortium of municipalities runs school transport: executed through the consortium
    // accounts, with the functional code and category kept on the commitment only.
    {
        // Another 1 % on top of the counted records. It is not part of somaContadas but does enter
        // the 220000 total, so the account receives the money that pays for it.
        auto& f = ficha(1, "12", "361", "3.3.71.70.00", "01", "220", "000", "EF_PROPRIO", C,
                        centavos(reais(proprio) * 0.01), kUniforme);
        f.consorcio = true;
        porAplicacao["220000"] += f.detalhes.front().empenhado;
    }
    // The own resources are reclassified monthly from the treasury into each education code.
    for (const auto& [chave, v] : porAplicacao)
        p.reclassificacoes.push_back(
            {chave.substr(0, 3), chave.substr(3, 3), centavos(reais(v) * 1.03)});

    // The ten-day transfers of the treasury into the education accounts.
    p.repasseDecendial = centavos(reais(baseImpostos) * a.entre(0.256, 0.27));
}

// Adds the expenses outside education and derives the council's transfer from the council's own
// records. Each row is scaled with its own noise, so reordering the table changes the amounts. The
// application code is 000 for all of them.
void Construtor::demaisDespesas() {
    const auto P = Execucao::Pessoal;
    const auto C = Execucao::Custeio;
    const auto K = Execucao::Capital;
    struct D {
        int ug;
        const char* funcao;
        const char* sub;
        const char* cat;
        const char* fon;
        const char* vin;
        const char* conta;
        double reais;
        Execucao ex;
    };
    const D despesas[] = {
        {1, "04", "122", "3.1.90.11.00", "01", "110", "GERAL", 18e6, P},
        {1, "04", "122", "3.1.90.13.00", "01", "110", "GERAL", 3.5e6, P},
        {1, "04", "122", "3.3.90.39.00", "01", "110", "GERAL", 9e6, C},
        {1, "04", "122", "3.3.90.30.00", "01", "110", "GERAL", 3e6, C},
        {1, "04", "122", "4.4.90.52.00", "01", "110", "GERAL", 1.5e6, K},
        {1, "10", "301", "3.1.90.11.00", "01", "310", "GERAL", 19e6, P},
        {1, "10", "301", "3.3.90.39.00", "01", "310", "GERAL", 13e6, C},
        {1, "10", "301", "3.3.90.30.00", "01", "310", "GERAL", 5e6, C},
        {1, "10", "302", "3.3.90.39.00", "05", "310", "SAUDE", 10e6, C},
        {1, "10", "302", "3.3.90.30.00", "02", "320", "SAUDE", 1.1e6, C},
        {1, "15", "451", "3.3.90.39.00", "01", "110", "GERAL", 10e6, C},
        {1, "15", "451", "4.4.90.51.00", "01", "110", "GERAL", 9e6, K},
        {1, "08", "244", "3.3.90.39.00", "01", "110", "GERAL", 4e6, C},
        {1, "28", "843", "4.6.90.71.00", "01", "110", "GERAL", 2e6, C},
        {1, "09", "272", "3.1.90.01.00", "01", "110", "GERAL", 3e6, P},
        {2, "01", "031", "3.1.90.11.00", "01", "110", "CAMARA", 5.2e6, P},
        {2, "01", "031", "3.1.90.13.00", "01", "110", "CAMARA", 1e6, P},
        {2, "01", "031", "3.3.90.39.00", "01", "110", "CAMARA", 1.8e6, C},
        {2, "01", "031", "4.4.90.52.00", "01", "110", "CAMARA", 300e3, K},
    };
    Centavos camara = 0;
    for (const auto& d : despesas) {
        auto& f =
            ficha(d.ug, d.funcao, d.sub, d.cat, d.fon, d.vin, "000", d.conta, d.ex, valor(d.reais),
                  d.ex == P   ? kFolha
                  : d.ex == K ? kObras
                              : kUniforme);
        // Adds up what the council (entity 2) commits. Each record here has a single detail line,
        // so the first one holds its full amount.
        if (d.ug == 2) camara += f.detalhes.front().empenhado;
    }
    // The council receives 2 % more than it commits. With the base figures, 8,300,000 in expenses
    // gives a transfer of 8,466,000. The sum must be complete first, hence its place after the
    // loop.
    p.duodecimo = camara + camara / 50;
}

}  // namespace

// Builds a complete plan for the given year. The catalogue checks at the end need all revenue and
// expense records in place, so a new step belongs before them.
Plano montar(int exercicio, uint64_t semente) {
    Construtor c(exercicio, semente);
    c.catalogos();
    c.entidades();
    c.contas();
    Centavos retencao = c.receitasTributarias();
    // The tax base of the education minimum: own taxes and constitutional transfers, net of
    // discounts and refunds (the FUNDEB withholding is not taken out of it).
    const char* prefixos[] = {"1112",     "1113",   "1114",   "171151", "171152",  "171155",
                              "17196101", "172150", "172151", "172152", "17295301"};
    Centavos base = 0;
    for (const auto& r : c.p.receitas) {
        bool naBase = std::any_of(std::begin(prefixos), std::end(prefixos),
                                  [&](const char* x) { return r.codre.rfind(x, 0) == 0; });
        if (!naBase) continue;
        // Discounts and refunds are taken out by each item's fraction. IPTU of 24,000,000 with a
        // fraction of 0.03 enters with 23,280,000. The item itself stays gross.
        base += r.arrecadado - static_cast<Centavos>(std::llround(
                                   static_cast<double>(r.arrecadado) * r.fracaoDeducao));
    }
    c.educacao(retencao, base);
    c.demaisDespesas();
    c.fundacao();  // last: the draws above stay as they were before it existed

    // Every category, application code and revenue code used gets its catalogue row.
    for (const auto& f : c.p.fichas) {
        c.p.categorias[f.catec] = nomeDeCategoria(f.catec);
        for (const auto& d : f.detalhes) c.p.categorias[d.catec] = nomeDeCategoria(d.catec);
    }
    // Stops the build at once when a receita call was added without registering its name, and puts
    // the code in the message.
    for (const auto& r : c.p.receitas)
        if (!c.p.receitasNomes.count(r.codre))
            throw std::logic_error("receita sem nome no catálogo: " + r.codre);
    // p is a member of a local object, so it would be copied without the explicit move. c is not
    // used after this.
    return std::move(c.p);
}

// Looks an account up by its key and throws if there is none, so a mistyped key surfaces at the
// first lookup. The result refers into p: it must not outlive the plan, and a temporary plan
// should not be passed.
const ContaBancaria& conta(const Plano& p, const std::string& chave) {
    for (const auto& c : p.contas)
        if (c.chave == chave) return c;
    throw std::logic_error("conta bancária desconhecida: " + chave);
}

// Reads the two digits after the second dot: 3.3.71.70.00 gives 71 and 3.3.90.30.00 gives 90. A
// code too short to hold them gives 0. The characters are not checked to be digits, so the dotted
// form is a precondition.
int modalidade(const std::string& catec) {
    if (catec.size() < 6) return 0;
    return (catec[4] - '0') * 10 + (catec[5] - '0');
}

}  // namespace ensino::demo::plano
