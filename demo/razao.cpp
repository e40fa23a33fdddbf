/*
 * Fills a database with one demonstration year: catalogues, registers and a ledger in CONDIA_TCE
 * with exactly the requested number of rows. The plan supplies annual amounts, tarefas lists the
 * revenue and expense work, distribuir decides how many pieces each task gets, and Gerador turns
 * each piece into balanced debits and credits. The counts in linhasFixas, linhasFundacao and
 * tarefas must agree with what the Gerador methods write, since gerar throws when the total
 * differs. Random draws come from seeded streams, so the order of the drawing calls shapes the
 * result. preencherDemo validates first, then writes everything in one transaction.
 */
#include "demo/razao.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/erros.h"
#include "demo/aleatorio.h"
#include "demo/logo.h"
#include "demo/plano.h"
#include "demo/usuario.h"

namespace ensino::demo {

namespace {

using plano::Centavos;
using plano::ContaBancaria;
using plano::Execucao;
using plano::Ficha;
using plano::Plano;
using plano::Receita;

// An empty attribute is stored as NULL, so callers can leave fields of Atributos unset instead of
// tracking which columns apply to a row.
db::Parametro texto(const std::string& s) {
    if (s.empty()) return db::Nulo{};
    return s;
}

// Zero stands for "no number" and becomes NULL. execucao relies on this when it sets ficha to 0
// for a consortium commitment.
db::Parametro inteiro(int64_t v) {
    if (v == 0) return db::Nulo{};
    return v;
}

// Amounts stay integer centavos up to this point; the scale of 2 places the decimal point, so
// 12345 becomes 123.45 without passing through floating point.
db::Decimal dinheiro(Centavos c) {
    return db::Decimal{c, 2};
}

// "11125001" -> "1112.50.01.00.00": the catalogue's dotted form of a ledger revenue code, whose
// digits are the ledger code followed by "0000".
std::string codigoPontuado(const std::string& digitos) {
    std::string d = digitos;
    // Pads short codes on the right and cuts longer ones to 12 digits, so the fixed substr
    // positions below exist for input of any length. The title "11" becomes "1100.00.00.00.00".
    d.resize(12, '0');
    return d.substr(0, 4) + "." + d.substr(4, 2) + "." + d.substr(6, 2) + "." + d.substr(8, 2) +
           "." + d.substr(10, 2);
}

// Steps one day at a time so that month lengths and leap years follow diasNoMes. The result stays
// within the year: 20 December plus 20 days gives 31 December, not a January date, which keeps
// liquidations and payments inside the exercise.
db::Data somarDias(db::Data d, int dias) {
    for (int i = 0; i < dias; ++i) {
        if (d.mes == 12 && d.dia == 31) break;  // the exercise ends here
        if (++d.dia > db::Data::diasNoMes(d.ano, d.mes)) {
            d.dia = 1;
            ++d.mes;
        }
    }
    return d;
}

// Maps a position u between 0 and 1 to a month by walking the cumulative share of the weights.
// With twelve equal weights, four pieces at u = 0.125, 0.375, 0.625 and 0.875 land in months 2, 5,
// 8 and 11. The weights need not add up to 1, because each is divided by the total.
int mesDe(const plano::PesosMensais& pesos, double u) {
    double total = 0;
    for (double p : pesos) total += p;
    double acumulado = 0;
    int ultimo = 12;
    for (int m = 0; m < 12; ++m) {
        // Months without weight are skipped, so they are not chosen even when rounding pushes u
        // past the last cumulative share. If no month has weight, the result is 12.
        if (pesos[m] <= 0) continue;
        acumulado += pesos[m] / total;
        ultimo = m + 1;
        if (u < acumulado) return m + 1;
    }
    // Reached when floating-point rounding leaves the accumulated share at or just below u; the
    // last month that has weight takes the piece.
    return ultimo;
}

// Cuts a total into `pecas` parts of varying size that add up to it exactly.
std::vector<Centavos> repartir(Centavos total, int64_t pecas, Aleatorio& a) {
    std::vector<double> pesos(static_cast<size_t>(pecas));
    double soma = 0;
    // The weights vary by up to 30 % around 1, so the pieces look uneven but stay of the same
    // order. One draw is made per piece, so the number of pieces decides how far the stream
    // advances.
    for (auto& p : pesos) soma += (p = a.entre(0.7, 1.3));
    std::vector<Centavos> partes(pesos.size());
    double acumulado = 0;
    Centavos anterior = 0;
    for (size_t i = 0; i < pesos.size(); ++i) {
        // Rounds the running total, not each part, so rounding errors do not add up. For a total
        // of 100 and three equal weights the limits are 33, 67 and 100, giving parts of 33, 34 and
        // 33. The last limit is the total itself, which makes the sum exact.
        acumulado += pesos[i];
        Centavos ate = i + 1 == pesos.size() ? total
                                             : static_cast<Centavos>(std::llround(
                                                   static_cast<double>(total) * acumulado / soma));
        partes[i] = ate - anterior;
        anterior = ate;
    }
    return partes;
}

// What a ledger row carries besides its account, amounts, date, type and entity.
struct Atributos {
    // The fields fon, vin and cod go to FONGRUPO, VINGRUPO and VINCODIGO. Whatever stays empty
    // here is written as NULL by linha.
    std::string codre, fon, vin, cod;
    std::string conta, contaXml, dv;
    // Zero in either field means the row refers to no expense record or no commitment, and is
    // stored as NULL.
    int64_t ficha = 0, pkemp = 0;
    std::string catec, funcao, subfuncao;
};

// Work that scales with the ledger size: the collections of one revenue item or the
// commitments of one category of one expense record.
struct Tarefa {
    // Selects the list that item indexes: Plano::receitas when true, Plano::fichas when false. The
    // field detalhe has meaning for expense records and stays 0 for revenue.
    bool receita = true;
    size_t item = 0, detalhe = 0;
    Centavos valor = 0;
    // Must equal the rows that one call of arrecadacao or execucao writes; distribuir multiplies
    // it by the number of pieces to budget the ledger.
    int linhas = 0;  // rows per piece
    int64_t pecas = 1;
};

// Rows that do not scale: opening balances, budget approval, monthly transfers.
int64_t linhasFixas(const Plano& p) {
    // Each term mirrors the entries of one Gerador method, at two rows per partida. An opening
    // balance, for example, takes two entries in aberturas, hence 4 rows. Adding or removing an
    // entry there requires the same change here, or gerar ends with a count that differs from the
    // request.
    int64_t n = 0;
    for (const auto& c : p.contas) n += 4 * static_cast<int64_t>(c.aberturas.size());
    n += 2 * static_cast<int64_t>(p.saldoFundef.size());
    for (const auto& r : p.receitas) {
        if (r.previsaoInicial > 0) n += r.fundeb ? 4 : 2;
        if (r.previsaoAdicional > 0) n += r.fundeb ? 4 : 2;
    }
    n += 4 * static_cast<int64_t>(p.fichas.size());
    n += 36 * 2 * 4;       // ten-day transfers
    // These are the entries of controleDoRepasse: one opening, one closing and two in each of four
    // trimesters, ten entries or 20 rows.
    n += 2 * (2 + 2 * 4);  // ten-day control rows the estimate leaves out
    n += 12 * 2 * static_cast<int64_t>(p.reclassificacoes.size());  // own resources by code
    n += 12 * 4;                                                    // legislature
    n += 12 * 2;                                                    // school cash
    return n;
}

// The education foundation's rows: its opening and 12 months of receipts and payments.
int64_t linhasFundacao(const Plano& p) {
    // The opening is two entries, 4 rows, and each month has four entries, 8 rows, which makes 100
    // in total. Without a foundation account the count is 0, matching the early return in
    // Gerador::fundacao.
    return p.contaFundacao.empty() ? 0 : 4 + 12 * 8;
}

// Rows held back for ajustes. An odd remainder there starts with a group of three rows, so a
// remainder of 1 could not be filled; keeping at least 4 rules that out.
constexpr int64_t kReservaDeAjuste = 4;

// Lists the work with one piece per task, the least that still records each item. The order,
// revenue first and then expense details, is also the order in which gerar writes them.
std::vector<Tarefa> tarefas(const Plano& p) {
    std::vector<Tarefa> t;
    for (size_t i = 0; i < p.receitas.size(); ++i) {
        const auto& r = p.receitas[i];
        // An item without collections produces no ledger work here, although its forecast may
        // still be written by orcamento.
        if (r.arrecadado <= 0) continue;
        // Six rows are the two budget rows, the bank, the revenue variation and the control pair.
        // A deduction adds one budget row and one variation row, giving eight.
        bool deducao = r.fundeb || !r.contaDeducao.empty();
        t.push_back({true, i, 0, r.arrecadado, deducao ? 8 : 6, 1});
    }
    for (size_t i = 0; i < p.fichas.size(); ++i)
        for (size_t d = 0; d < p.fichas[i].detalhes.size(); ++d)
            t.push_back({false, i, d, p.fichas[i].detalhes[d].empenhado, 16, 1});
    return t;
}

// The smallest ledger that holds the plan: fixed rows, the foundation, one piece per task and the
// reserve for ajustes.
int64_t minimo(const Plano& p) {
    int64_t n = linhasFixas(p) + linhasFundacao(p) + kReservaDeAjuste;
    for (const auto& t : tarefas(p)) n += t.linhas;
    return n;
}

// Gives each task its number of pieces so that the ledger has exactly `total` rows; returns the
// rows left for the treasury's own money movements (always at least kReservaDeAjuste).
int64_t distribuir(std::vector<Tarefa>& ts, int64_t total, int64_t fixas) {
    // Starts from the cost of one piece per task. What remains after the reserve is the extra that
    // the loops below share out.
    int64_t usadas = fixas;
    for (const auto& t : ts) usadas += t.linhas;
    int64_t extra = total - usadas - kReservaDeAjuste;
    double somaPesos = 0;
    // Shares follow the square root of the amount, so large items get more pieces without crowding
    // out small ones. With 900 extra rows, an item of R$ 1,000,000 and one of R$ 250,000 weigh
    // 1000 and 500, and receive 600 and 300 rows.
    for (const auto& t : ts) somaPesos += std::sqrt(static_cast<double>(t.valor) / 100.0);
    for (auto& t : ts) {
        double parte = static_cast<double>(extra) *
                       std::sqrt(static_cast<double>(t.valor) / 100.0) / somaPesos;
        // Rounds down to whole pieces. In the same example, 600 rows at 8 per piece give 75 more
        // pieces; 300 rows at 16 give 18 and leave 12 rows over, which go to the treasury's
        // movements.
        int64_t mais = static_cast<int64_t>(parte / t.linhas);
        // No piece below R$ 10.00.
        int64_t maximo = std::max<int64_t>(1, t.valor / 1000);
        // When the cap on small amounts applies, the rows not used are not offered to other tasks;
        // they too stay in the returned remainder.
        t.pecas = std::min<int64_t>(1 + mais, maximo);
        usadas += (t.pecas - 1) * t.linhas;
    }
    return total - usadas;
}

// Writes the ledger rows and the commitments of one run. It holds the random stream, the two
// INSERT commands and the running totals, so one object serves one ledger and gerar is meant to
// run once on it.
class Gerador {
  public:
    // Keeps references to the plan and the options, so both must outlive the generator. The
    // commands belong to the caller's transaction, and committing is left to the caller.
    Gerador(const Plano& p, db::Transacao& t, const OpcoesRazao& o)
        : p_(p),
          o_(o),
          a_(Aleatorio(o.semente).derivado(0x52415A4FULL)),
          ins_(t,
               "INSERT INTO CONDIA_TCE (BALCO, CODRE, DEBIT, CREDI, DATAE, IE, UG, CONTA, "
               "CONTA_XML, DVCONTA_XML, FONGRUPO, VINGRUPO, VINCODIGO, FICHA_DES, PKEMP, CDCATEC, "
               "CDFUNCAO, CDSUBFUNCAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
               "?)"),
          insEmpenho_(t,
                      "INSERT INTO DESPES (PKEMP, EMPRESA, FICHA, NEMPG, DATAEMP, VALOR, CATEC, "
                      "CATEC_ANT, CFPRO_ANT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

    void gerar(ResumoRazao& resumo);

  private:
    void linha(const char* balco, Centavos debito, Centavos credito, db::Data data, int ie, int ug,
               const Atributos& at);
    // Writes one amount twice, as a debit and as a credit, so each call adds two rows and keeps
    // the totals equal. Each side has its own attributes because a bank row carries account data
    // that its counterpart may not.
    void partida(const char* debito, const char* credito, Centavos valor, db::Data data, int ie,
                 int ug, const Atributos& atDebito, const Atributos& atCredito) {
        linha(debito, valor, 0, data, ie, ug, atDebito);
        linha(credito, 0, valor, data, ie, ug, atCredito);
    }
    Atributos doBanco(const ContaBancaria& c, const std::string& fon);
    // Picks a day from the first to the last of the month, both included. Each call draws from the
    // main stream, so adding or moving one changes the later draws.
    db::Data dia(int mes) {
        return {p_.exercicio, mes,
                static_cast<int>(a_.inteiro(1, db::Data::diasNoMes(p_.exercicio, mes)))};
    }

    void aberturas();
    void orcamento();
    void arrecadacao(const Receita& r, int64_t k, int64_t pecas, Centavos bruto);
    void execucao(const Ficha& f, size_t detalhe, int64_t k, int64_t pecas, Centavos empenho);
    void transferencias();
    Atributos controle(const ContaBancaria& destino, const char* fon);
    void controleDoRepasse(const std::vector<Centavos>& partes);
    void fundacao();
    void ajustes(int64_t linhas);

    const Plano& p_;
    const OpcoesRazao& o_;
    Aleatorio a_;
    db::Comando ins_;
    db::Comando insEmpenho_;
    int64_t linhas_ = 0;
    // Row count at which progress is next reported. Starting at 0 makes the first row report at
    // once.
    int64_t proximoAviso_ = 0;
    // Sums over all rows written, in centavos; they end equal because each group of rows balances.
    Centavos debitos_ = 0, creditos_ = 0;
    // Number of commitments so far, and also the source of PKEMP: the first commitment gets 1.
    int64_t empenhos_ = 0;
    // Last commitment number of each entity, indexed directly by Ficha::ug, so an expense record's
    // entity must be between 0 and 2.
    int64_t nempg_[3] = {0, 0, 0};
    // Counts the calls of doBanco. It decides which bank rows are left incomplete, so it works
    // without drawing from the random stream.
    int64_t linhasDeBanco_ = 0;
};

// The single path into CONDIA_TCE: all other methods come through here, which is what makes
// linhas_ and the two totals reliable. The parameter positions follow the column order of the
// INSERT in the constructor, so the two must change together.
void Gerador::linha(const char* balco, Centavos debito, Centavos credito, db::Data data, int ie,
                    int ug, const Atributos& at) {
    ins_.parametro(0, std::string(balco))
        .parametro(1, texto(at.codre))
        .parametro(2, dinheiro(debito))
        .parametro(3, dinheiro(credito))
        .parametro(4, data)
        .parametro(5, int64_t{ie})
        .parametro(6, int64_t{ug})
        .parametro(7, texto(at.conta))
        .parametro(8, texto(at.contaXml))
        .parametro(9, texto(at.dv))
        .parametro(10, texto(at.fon))
        .parametro(11, texto(at.vin))
        .parametro(12, texto(at.cod))
        .parametro(13, inteiro(at.ficha))
        .parametro(14, inteiro(at.pkemp))
        .parametro(15, texto(at.catec))
        .parametro(16, texto(at.funcao))
        .parametro(17, texto(at.subfuncao));
    ins_.executar();
    debitos_ += debito;
    creditos_ += credito;
    ++linhas_;
    // Reports about once per hundredth of the requested rows: every 500 rows for a ledger of
    // 50,000. The minimum step of 1 covers ledgers of fewer than 100 rows.
    if (o_.progresso && linhas_ >= proximoAviso_) {
        o_.progresso("Lançamentos",
                     static_cast<double>(linhas_) / static_cast<double>(o_.lancamentos));
        proximoAviso_ = linhas_ + std::max<int64_t>(1, o_.lancamentos / 100);
    }
}

// Builds the attributes of a bank row and leaves some of them incomplete at a regular beat. Each
// fifth call (n = 4, 9, 14...) omits the application code, and for accounts marked falhasDeConta
// the calls with n = 5, 22, 39... omit the number. At n = 39 both are missing and contaXml with
// its digit is what identifies the account. Accounts without a number have no register row to fall
// back on, so they keep their code.
Atributos Gerador::doBanco(const ContaBancaria& c, const std::string& fon) {
    Atributos at;
    at.fon = fon;
    int64_t n = linhasDeBanco_++;
    // Some bank rows carry no application code: the account's register row supplies it.
    if (n % 5 != 4 || c.conta.empty()) {
        at.vin = c.vingrupo;
        at.cod = c.vincodigo;
    }
    if (!c.conta.empty()) {
        at.contaXml = c.contaXml;
        at.dv = c.dv;
        // A few rows came with the court's account code only; the program fills the number in.
        if (!(c.falhasDeConta && n % 17 == 5)) at.conta = c.conta;
    }
    return at;
}

void Gerador::aberturas() {
    db::Data inicio{p_.exercicio, 1, 1};
    for (const auto& c : p_.contas)
        for (const auto& ab : c.aberturas) {
            Atributos banco = doBanco(c, ab.fongrupo);
            // The counterpart keeps the application code of the opening itself, which can differ
            // from the one the bank account has now and which banco receives from doBanco.
            Atributos pl;
            pl.fon = ab.fongrupo;
            pl.vin = ab.vingrupo;
            pl.cod = ab.vincodigo;
            partida(c.balco.c_str(), "237110101", ab.valor, inicio, 1, c.ug, banco, pl);
            // The control entry credits 821110200, the account that execucao later debits for
            // expense records whose fonteDdr begins with 9.
            partida("721110000", "821110200", ab.valor, inicio, 1, c.ug, pl, pl);
        }
    for (const auto& [vin, valor] : p_.saldoFundef) {
        Atributos at;
        at.fon = "92";
        at.vin = vin;
        at.cod = "000";
        at.funcao = "12";
        partida("892110000", "792110000", valor, inicio, 1, 1, at, at);
    }
}

// Records forecasts and appropriations on 2 January and their later changes on drawn dates. Zero
// or negative forecasts are skipped, under the same conditions that linhasFixas uses to count.
void Gerador::orcamento() {
    db::Data aprovacao{p_.exercicio, 1, 2};
    for (const auto& r : p_.receitas) {
        Atributos at;
        at.codre = r.codre;
        at.fon = r.fongrupo;
        at.vin = r.vingrupo;
        at.cod = r.vincodigo;
        if (r.previsaoInicial > 0) {
            partida("521110100", "621100000", r.previsaoInicial, aprovacao, 2, r.ug, at, at);
            // The FUNDEB share is one fifth of the forecast, entered on the opposite side of
            // 621100000. A forecast of 1,000.00 thus leaves 800.00 on that account, the same 20 %
            // that arrecadacao withholds.
            if (r.fundeb)
                partida("621100000", "521120101", r.previsaoInicial / 5, aprovacao, 2, r.ug, at,
                        at);
        }
        if (r.previsaoAdicional > 0) {
            db::Data d = dia(static_cast<int>(a_.inteiro(3, 11)));
            partida("521210100", "621100000", r.previsaoAdicional, d, 30, r.ug, at, at);
            if (r.fundeb)
                partida("621100000", "521210301", r.previsaoAdicional / 5, d, 30, r.ug, at, at);
        }
    }
    for (const auto& f : p_.fichas) {
        Atributos at;
        at.fon = f.fongrupo;
        at.vin = f.vingrupo;
        at.cod = f.vincodigo;
        at.ficha = f.numero;
        partida("522110100", "622110000", f.dotacaoInicial, aprovacao, 2, f.ug, at, at);
        db::Data d = dia(static_cast<int>(a_.inteiro(3, 10)));
        // The difference decides the direction: an increase credits 622110000, a decrease debits
        // it with the sign turned. If nothing changed, a pair of zero-value rows is still written,
        // so each expense record keeps the 4 rows counted for it.
        Centavos dif = f.dotacaoAtualizada - f.dotacaoInicial;
        if (dif > 0)
            partida("522120100", "622110000", dif, d, 30, f.ug, at, at);
        else
            partida("622110000", "522190100", -dif, d, 30, f.ug, at, at);
    }
}

void Gerador::arrecadacao(const Receita& r, int64_t k, int64_t pecas, Centavos bruto) {
    // Uses the middle of the piece's slot, so the pieces spread over the year in proportion to the
    // monthly weights: a single piece has u = 0.5, and two have 0.25 and 0.75.
    double u = (static_cast<double>(k) + 0.5) / static_cast<double>(pecas);
    db::Data d = dia(mesDe(r.pesos, u));
    Centavos deducao = 0;
    const char* contaDeducao = nullptr;
    const char* vpd = nullptr;
    if (r.fundeb) {
        deducao = std::llround(static_cast<double>(bruto) * 0.2);
        contaDeducao = "621310100";
        vpd = "352210000";
    } else if (!r.contaDeducao.empty()) {
        // At least one centavo is deducted, even when the fraction rounds to zero. Otherwise the
        // two deduction rows would be skipped while tarefas had counted 8 rows for the piece.
        deducao = std::max<Centavos>(1, std::llround(static_cast<double>(bruto) * r.fracaoDeducao));
        contaDeducao = r.contaDeducao.c_str();
        vpd = "361100000";
    }
    Centavos liquido = bruto - deducao;
    Atributos at;
    at.codre = r.codre;
    at.fon = r.fongrupo;
    at.vin = r.vingrupo;
    at.cod = r.vincodigo;
    const int ie = 10;
    linha("621200000", 0, bruto, d, ie, r.ug, at);
    linha("621100000", liquido, 0, d, ie, r.ug, at);
    if (deducao > 0) linha(contaDeducao, deducao, 0, d, ie, r.ug, at);

    Atributos pl;
    pl.fon = r.fongrupo;
    pl.vin = r.vingrupo;
    pl.cod = r.vincodigo;
    // Default for Natureza::Outra, whose case below leaves it unchanged.
    const char* vpa = "499900000";
    switch (r.natureza) {
        case plano::Natureza::Imposto:
            vpa = "411100000";
            break;
        case plano::Natureza::Transferencia:
            vpa = "452100000";
            break;
        case plano::Natureza::Rendimento:
            vpa = "445100000";
            break;
        case plano::Natureza::OperacaoCredito:
            // Borrowed money is credited to a debt account, not to a revenue variation. It is the
            // same account that execucao debits for categories beginning with 4.6.
            vpa = "222110000";
            break;
        case plano::Natureza::Outra:
            break;
    }
    linha(plano::conta(p_, r.conta).balco.c_str(), liquido, 0, d, ie, r.ug,
          doBanco(plano::conta(p_, r.conta), r.fongrupo));
    linha(vpa, 0, bruto, d, ie, r.ug, pl);
    if (deducao > 0) linha(vpd, deducao, 0, d, ie, r.ug, pl);
    // The control accounts follow the money that actually reached the bank, so they take the net
    // amount and not the gross.
    partida("721110000", "821110100", liquido, d, ie, r.ug, pl, pl);
}

// Writes one commitment in DESPES and its life in the ledger: eight entries, 16 rows, in the
// stages committed, liquidated and paid. The stages may differ in amount, and what is not carried
// forward stays on the account of the earlier stage. Both the row count and the order of the
// random draws matter to the rest of the ledger.
void Gerador::execucao(const Ficha& f, size_t detalhe, int64_t k, int64_t pecas, Centavos empenho) {
    const auto& det = f.detalhes[detalhe];
    double u = (static_cast<double>(k) + 0.5) / static_cast<double>(pecas);
    int mes = mesDe(f.pesos, u);
    int ultimo = db::Data::diasNoMes(p_.exercicio, mes);
    db::Data d0, d1, d2;
    double liquidar = 1, pagar = 1;
    if (f.execucao == Execucao::Pessoal) {
        // Payroll: committed early in the month, liquidated and paid at its end; December's
        // is paid partly in January, the FUNDEB's mostly within the year (so that even the
        // amount paid meets the 70 % minimum for the professionals).
        d0 = {p_.exercicio, mes, static_cast<int>(a_.inteiro(1, 5))};
        d1 = {p_.exercicio, mes, static_cast<int>(a_.inteiro(20, 25))};
        // The lower bound of 26 is valid even in February, and it places payment after the
        // liquidation range, which ends on the 25th.
        d2 = {p_.exercicio, mes, static_cast<int>(a_.inteiro(26, ultimo))};
        const bool fundeb = f.vingrupo.rfind("26", 0) == 0 || f.vingrupo.rfind("27", 0) == 0;
        if (mes == 12) pagar = fundeb ? 0.9 : 0.55;
    } else {
        d0 = dia(mes);
        // Each date is derived from the previous one, so commitment, liquidation and payment stay
        // in order; somarDias stops both at 31 December.
        d1 = somarDias(d0, static_cast<int>(a_.inteiro(0, 20)));
        d2 = somarDias(d1, static_cast<int>(a_.inteiro(0, 25)));
        bool capital = f.execucao == Execucao::Capital;
        // The shares depend on the month of the commitment, so that the year ends with open
        // amounts. For a December commitment of 1,000.00 in running costs, 850.00 is liquidated
        // and 60 % of that, 510.00, is paid; for capital the figures are 600.00 and 360.00.
        liquidar = mes <= 10   ? (capital ? 0.9 : 1.0)
                   : mes == 11 ? (capital ? 0.8 : 0.95)
                               : (capital ? 0.6 : 0.85);
        pagar = mes <= 10 ? 1.0 : mes == 11 ? 0.9 : 0.6;
    }
    // The cut comes before the liquidated and paid amounts are derived, so all stages shrink
    // together. DESPES receives the reduced amount too, and so agrees with the ledger.
    if (f.fongrupo == "01" && f.funcao == "12")
        empenho =
            std::max<Centavos>(1, std::llround(static_cast<double>(empenho) * p_.execucaoPropria));
    // The clamps keep pago ≤ liquidado ≤ empenho, with at least one centavo in each stage, for any
    // commitment of one centavo or more.
    Centavos liquidado =
        std::clamp<Centavos>(std::llround(static_cast<double>(empenho) * liquidar), 1, empenho);
    Centavos pago =
        std::clamp<Centavos>(std::llround(static_cast<double>(liquidado) * pagar), 1, liquidado);

    int64_t pkemp = ++empenhos_;
    int64_t nempg = ++nempg_[f.ug];
    // Some commitments leave the category to the expense record; a consortium's commitment
    // keeps the functional code and category of its own (no expense record number).
    bool catecNoEmpenho = f.consorcio || det.catec != f.catec || k % 7 != 3;
    // The last part is a 2 followed by the programme without its first digit: function 12,
    // sub-function 361 and programme 0005 give "12.361.0005.2005". It is built for each commitment
    // but stored for consortium ones, and the programme must not be empty.
    std::string cfpro =
        f.funcao + "." + f.subfuncao + "." + f.programa + ".2" + f.programa.substr(1);
    // A consortium commitment puts its category in CATEC_ANT and its functional code in CFPRO_ANT,
    // leaving FICHA and CATEC NULL. Other commitments do the reverse, with CATEC also NULL when
    // catecNoEmpenho is false.
    insEmpenho_.parametros(
        {pkemp, int64_t{f.ug}, f.consorcio ? db::Parametro(db::Nulo{}) : int64_t{f.numero}, nempg,
         d0, dinheiro(empenho),
         f.consorcio || !catecNoEmpenho ? db::Parametro(db::Nulo{}) : db::Parametro(det.catec),
         f.consorcio ? db::Parametro(det.catec) : db::Parametro(db::Nulo{}),
         f.consorcio ? db::Parametro(cfpro) : db::Parametro(db::Nulo{})});
    insEmpenho_.executar();

    Atributos orc;
    orc.fon = f.fongrupo;
    orc.vin = f.vingrupo;
    orc.cod = f.vincodigo;
    orc.ficha = f.consorcio ? 0 : f.numero;
    orc.pkemp = pkemp;
    if (k % 5 == 2) {  // the ledger row itself names function, sub-function and category
        orc.catec = det.catec;
        orc.funcao = f.funcao;
        orc.subfuncao = f.subfuncao;
    }
    // Control rows carry the resource group from fonteDdr, while the patrimonial rows below use
    // the record's own fongrupo. They share the application code but not necessarily the group.
    Atributos ddr;
    ddr.fon = f.fonteDdr;
    ddr.vin = f.vingrupo;
    ddr.cod = f.vincodigo;
    Atributos pl = ddr;
    pl.fon = f.fongrupo;
    // Resources of earlier years move through the control accounts ending in 200, those of the
    // current year through the ones ending in 100. The choice must match where aberturas and
    // arrecadacao credited the resource.
    const bool anterior = f.fonteDdr[0] == '9';
    const char* d1c = anterior ? "821110200" : "821110100";
    const char* d2c = anterior ? "821120200" : "821120100";
    const char* d3c = anterior ? "821130200" : "821130100";
    const char* d4c = anterior ? "821140200" : "821140100";
    const char* empenhado = f.consorcio ? "853210000" : "622130100";
    const char* liquidadoC = f.consorcio ? "853230000" : "622130300";
    const char* pagoC = f.consorcio ? "853240000" : "622130400";
    // The order of the tests matters: "3.1" also begins with "3.", so personnel has to be tested
    // first. Categories such as "4.4" match none of the prefixes and fall through to 123110000.
    const char* vpd = f.catec.rfind("3.1", 0) == 0   ? "311110100"
                      : f.catec.rfind("3.", 0) == 0  ? "332300000"
                      : f.catec.rfind("4.6", 0) == 0 ? "222110000"
                                                     : "123110000";
    const char* passivo = f.catec.rfind("3.1", 0) == 0 ? "211110100" : "213110100";

    // Commitment: the amount leaves the available appropriation, and the same amount moves one
    // step along the control accounts.
    partida("622110000", empenhado, empenho, d0, 20, f.ug, orc, orc);
    partida(d1c, d2c, empenho, d0, 20, f.ug, ddr, ddr);

    // Liquidation: the debt in passivo arises here, against an expense, debt or asset account
    // according to the category.
    partida(empenhado, liquidadoC, liquidado, d1, 21, f.ug, orc, orc);
    partida(vpd, passivo, liquidado, d1, 21, f.ug, pl, pl);
    partida(d2c, d3c, liquidado, d1, 21, f.ug, ddr, ddr);

    // Payment: the bank is credited and passivo debited with the paid amount, so the liquidated
    // but unpaid part remains as a liability.
    partida(liquidadoC, pagoC, pago, d2, 22, f.ug, orc, orc);
    const auto& banco = plano::conta(p_, f.conta);
    partida(passivo, banco.balco.c_str(), pago, d2, 22, f.ug, pl, doBanco(banco, f.fongrupo));
    partida(d3c, d4c, pago, d2, 22, f.ug, ddr, ddr);
}

// Writes the movements that recur through the year between the plan's accounts. The calls to
// repartir draw from the main stream, so their order is part of what makes a seed reproducible.
void Gerador::transferencias() {
    const auto& geral = plano::conta(p_, "GERAL");
    // Ten-day transfers of the treasury into the two own education accounts.
    auto partes = repartir(p_.repasseDecendial, 36, a_);
    const char* destinos[] = {"EF_PROPRIO", "EI_PROPRIO"};
    for (int dec = 0; dec < 36; ++dec) {
        // Three parts per month, on the 10th, the 20th and the last day. Part 5, for example,
        // falls in month 2 on 29 February in a leap year.
        int mes = dec / 3 + 1;
        int diaFim = dec % 3 == 2 ? db::Data::diasNoMes(p_.exercicio, mes) : (dec % 3 + 1) * 10;
        db::Data d{p_.exercicio, mes, diaFim};
        // The first account gets 58 % rounded down and the second the rest by subtraction, so no
        // centavo of the part is lost.
        Centavos ef = partes[dec] * 58 / 100;
        for (int i = 0; i < 2; ++i) {
            const auto& destino = plano::conta(p_, destinos[i]);
            Centavos v = i == 0 ? ef : partes[dec] - ef;
            partida(destino.balco.c_str(), geral.balco.c_str(), v, d, 26, 1, doBanco(destino, "01"),
                    doBanco(geral, "01"));
            // Every other transfer into the infant-education account carries the treasury's
            // group: the account's own group (210) is the one that counts.
            Atributos ctl = controle(destino, "01");
            if (i == 1 && dec % 2 == 1) ctl.vin = "110";
            partida("799110200", "899110200", v, d, 26, 1, ctl, ctl);
        }
    }
    // Needs the same parts as the loop above, because its closing entry has to cover the control
    // rows written there.
    controleDoRepasse(partes);
    // Monthly reclassification of the own resources into each education application code.
    Atributos tesouro;
    tesouro.fon = "01";
    tesouro.vin = "110";
    tesouro.cod = "000";
    for (const auto& r : p_.reclassificacoes) {
        // Both sides of the entry below use account 821110100, so its balance does not change; the
        // amount just passes from the treasury's application code to that of the education item.
        auto partesR = repartir(r.anual, 12, a_);
        Atributos destino;
        destino.fon = "01";
        destino.vin = r.vingrupo;
        destino.cod = r.vincodigo;
        for (int mes = 1; mes <= 12; ++mes)
            partida("821110100", "821110100", partesR[mes - 1], {p_.exercicio, mes, 5}, 27, 1,
                    tesouro, destino);
    }
    // The legislature's monthly share, and the schools' cash.
    const auto& camara = plano::conta(p_, "CAMARA");
    const auto& pdde = plano::conta(p_, "PDDE");
    const auto& caixa = plano::conta(p_, "CAIXA_PDDE");
    // Each monthly share is written twice with the same amount: as an outflow of entity 1 and as a
    // receipt of entity 2, so both entities balance by themselves.
    auto duo = repartir(p_.duodecimo, 12, a_);
    auto cx = repartir(p_.caixaEscolar, 12, a_);
    for (int mes = 1; mes <= 12; ++mes) {
        db::Data d{p_.exercicio, mes, 20};
        partida("351200000", geral.balco.c_str(), duo[mes - 1], d, 28, 1, tesouro,
                doBanco(geral, "01"));
        partida(camara.balco.c_str(), "451200000", duo[mes - 1], d, 28, 2, doBanco(camara, "01"),
                tesouro);
        partida(caixa.balco.c_str(), pdde.balco.c_str(), cx[mes - 1], {p_.exercicio, mes, 3}, 29, 1,
                doBanco(caixa, "05"), doBanco(pdde, "05"));
    }
}

// Gives a control row the complete account data of the destination. It does not go through
// doBanco, so these rows are not thinned out and do not advance linhasDeBanco_.
Atributos Gerador::controle(const ContaBancaria& destino, const char* fon) {
    Atributos ctl;
    ctl.fon = fon;
    ctl.vin = destino.vingrupo;
    ctl.cod = destino.vincodigo;
    ctl.conta = destino.conta;
    ctl.contaXml = destino.contaXml;
    ctl.dv = destino.dv;
    return ctl;
}

// Rows of the ten-day control account that the estimate must leave out: each trimester a
// transfer of linked resources (group 02) into the education-salary account and one into the
// health account recorded with an education group (its bank account says 310); the balance
// carried from the previous year (type 1) and the closing of the account (type 33). Amounts
// derive from the ten-day parts, so no random draw moves anything else of the ledger.
void Gerador::controleDoRepasse(const std::vector<Centavos>& partes) {
    const auto& salario = plano::conta(p_, "SAL_EDUC");
    const auto& saude = plano::conta(p_, "SAUDE");
    Centavos anterior = partes[0] / 2;
    // Running sum of what this account has received; it must include each entry made on the pair
    // 799110200 and 899110200 so that the closing brings it to zero.
    Centavos saldo = anterior;
    Atributos abertura = controle(plano::conta(p_, "EF_PROPRIO"), "01");
    partida("799110200", "899110200", anterior, {p_.exercicio, 1, 1}, 1, 1, abertura, abertura);
    for (int tri = 0; tri < 4; ++tri) {
        Centavos trimestre = 0;
        for (int dec = 9 * tri; dec < 9 * (tri + 1); ++dec) trimestre += partes[dec];
        // The middle month of the trimester: 2, 5, 8 and 11.
        const int mes = 3 * tri + 2;
        Atributos vinculado = controle(salario, "02");
        partida("799110200", "899110200", trimestre * 3 / 100, {p_.exercicio, mes, 15}, 26, 1,
                vinculado, vinculado);
        Atributos outroSetor = controle(saude, "01");
        outroSetor.vin = "220";
        partida("799110200", "899110200", trimestre * 2 / 100, {p_.exercicio, mes, 16}, 26, 1,
                outroSetor, outroSetor);
        // Repeats the integer divisions used in the entries, so the sum agrees to the centavo.
        // With 36 parts of 100.00, the opening is 50.00 and each trimester adds 900.00 + 27.00 +
        // 18.00, giving a closing of 3,830.00.
        saldo += trimestre + trimestre * 3 / 100 + trimestre * 2 / 100;
    }
    // The sides are exchanged with respect to the other entries, which clears the year's total on
    // both accounts.
    partida("899110200", "799110200", saldo, {p_.exercicio, 12, 31}, 33, 1, abertura, abertura);
}

// The education foundation, in its own entity: the balance it brought from the previous year,
// then each month the transfer it receives and what it pays, with their resource control. Its
// bank rows carry their application codes themselves and draw nothing from the random stream,
// so the other entities' rows stay as they were.
void Gerador::fundacao() {
    if (p_.contaFundacao.empty()) return;
    const auto& c = plano::conta(p_, p_.contaFundacao);
    auto atributos = [&](const char* fon) {
        Atributos at;
        at.fon = fon;
        at.vin = c.vingrupo;
        at.cod = c.vincodigo;
        at.conta = c.conta;
        at.contaXml = c.contaXml;
        at.dv = c.dv;
        return at;
    };
    // Group 91 marks the balance brought forward and 01 the money of the year, matching the
    // control accounts 821110200 and 821110100 used with them.
    const Atributos banco = atributos("01"), anterior = atributos("91");
    db::Data inicio{p_.exercicio, 1, 1};
    partida(c.balco.c_str(), "237110101", p_.aberturaFundacao, inicio, 1, c.ug, anterior, anterior);
    partida("721110000", "821110200", p_.aberturaFundacao, inicio, 1, c.ug, anterior, anterior);
    for (int mes = 1; mes <= 12; ++mes) {
        db::Data recebido{p_.exercicio, mes, 10}, pago{p_.exercicio, mes, 25};
        partida(c.balco.c_str(), "451300000", p_.repasseFundacao, recebido, 26, c.ug, banco, banco);
        partida("721110000", "821110100", p_.repasseFundacao, recebido, 26, c.ug, banco, banco);
        // The payment goes straight from liability to bank, and the control amount from 821110100
        // to 821140100, without the intermediate commitment and liquidation stages that execucao
        // writes. This keeps each month at the 8 rows counted in linhasFundacao.
        partida("213110100", c.balco.c_str(), p_.gastoFundacao, pago, 22, c.ug, banco, banco);
        partida("821110100", "821140100", p_.gastoFundacao, pago, 22, c.ug, banco, banco);
    }
}

// The treasury's applications and redemptions: they fill the ledger to the requested size
// without touching anything the demonstratives read.
void Gerador::ajustes(int64_t linhas) {
    const auto& geral = plano::conta(p_, "GERAL");
    const auto& aplic = plano::conta(p_, "GERAL_APLIC");
    Centavos aplicado = 0;
    // Starts from the opening balances of the application account, so that a redemption can draw
    // on money brought from the previous year.
    for (const auto& ab : aplic.aberturas) aplicado += ab.valor;
    if (linhas % 2 == 1) {
        db::Data d = dia(static_cast<int>(a_.inteiro(1, 12)));
        // Two debits against one credit of their sum: three rows that balance, which turns an odd
        // count into an even one.
        Centavos x = a_.inteiro(1'000'000, 5'000'000), y = a_.inteiro(1'000'000, 5'000'000);
        linha(aplic.balco.c_str(), x, 0, d, 25, 1, doBanco(aplic, "01"));
        linha(aplic.balco.c_str(), y, 0, d, 25, 1, doBanco(aplic, "01"));
        linha(geral.balco.c_str(), 0, x + y, d, 25, 1, doBanco(geral, "01"));
        aplicado += x + y;
        linhas -= 3;
    }
    for (int64_t i = 0; i < linhas / 2; ++i) {
        db::Data d = dia(static_cast<int>(a_.inteiro(1, 12)));
        Centavos v = a_.inteiro(5'000'000, 50'000'000);
        // Odd turns redeem, but not more than is applied at that point of the loop; when the
        // amount drawn is too large, the turn becomes another application, so the row count does
        // not depend on the draw.
        if (i % 2 == 1 && v <= aplicado) {
            partida(geral.balco.c_str(), aplic.balco.c_str(), v, d, 25, 1, doBanco(geral, "01"),
                    doBanco(aplic, "01"));
            aplicado -= v;
        } else {
            partida(aplic.balco.c_str(), geral.balco.c_str(), v, d, 25, 1, doBanco(aplic, "01"),
                    doBanco(geral, "01"));
            aplicado += v;
        }
    }
}

void Gerador::gerar(ResumoRazao& resumo) {
    // The foundation's rows come out of the treasury's adjustments, so that every other task
    // keeps the pieces it had without them; only a ledger too small for that shares them out.
    auto ts = tarefas(p_);
    // Distributes as if there were no foundation and then takes its rows from the remainder. If
    // too few rows are left for ajustes, the tasks are rebuilt with one piece each and distributed
    // again with the foundation counted as fixed.
    int64_t sobra = distribuir(ts, o_.lancamentos, linhasFixas(p_)) - linhasFundacao(p_);
    if (sobra < kReservaDeAjuste) {
        ts = tarefas(p_);
        sobra = distribuir(ts, o_.lancamentos, linhasFixas(p_) + linhasFundacao(p_));
    }

    aberturas();
    orcamento();
    for (const auto& t : ts) {
        // Each task cuts its amount with a derived generator, so the number of pieces does not
        // change how much the cutting takes from the main stream. The dates inside arrecadacao and
        // execucao still come from the main stream.
        Aleatorio local = a_.derivado(static_cast<uint64_t>(t.item) * 131 + t.detalhe + 7);
        auto partes = repartir(t.valor, t.pecas, local);
        for (int64_t k = 0; k < t.pecas; ++k) {
            if (t.receita)
                arrecadacao(p_.receitas[t.item], k, t.pecas, partes[static_cast<size_t>(k)]);
            else
                execucao(p_.fichas[t.item], t.detalhe, k, t.pecas, partes[static_cast<size_t>(k)]);
        }
    }
    transferencias();
    fundacao();
    ajustes(sobra);
    // Catches any disagreement between the estimated and the written rows. The exception leaves
    // preencherDemo before its commit.
    if (linhas_ != o_.lancamentos)
        throw std::logic_error("razão gerado com " + std::to_string(linhas_) + " linhas, não " +
                               std::to_string(o_.lancamentos));
    resumo.lancamentos = linhas_;
    resumo.debitos = dinheiro(debitos_);
    resumo.creditos = dinheiro(creditos_);
    resumo.empenhos = empenhos_;
}

// Fills the five name tables from the plan. It does not depend on the ledger, so
// preencherCatalogos can use it alone.
void gravarCatalogos(db::Transacao& t, const Plano& p) {
    {
        db::Comando c(t, "INSERT INTO RECTAB (CODRE, CODRENUMERO, NOMRE) VALUES (?, ?, ?)");
        // Headings above the plan's own revenue codes. They are short roots, padded with zeros to
        // the same 12 digits as the detailed codes.
        const std::pair<const char*, const char*> titulos[] = {
            {"1", "Receitas Correntes"},
            {"11", "Impostos, Taxas e Contribuições de Melhoria"},
            {"13", "Receita Patrimonial"},
            {"16", "Receita de Serviços"},
            {"17", "Transferências Correntes"},
            {"19", "Outras Receitas Correntes"},
            {"2", "Receitas de Capital"},
            {"21", "Operações de Crédito"},
            {"24", "Transferências de Capital"},
        };
        for (const auto& [raiz, nome] : titulos) {
            std::string digitos = raiz;
            digitos.resize(12, '0');
            c.parametros({codigoPontuado(digitos), digitos, std::string(nome)});
            c.executar();
        }
        for (const auto& [codigo, nome] : p.receitasNomes) {
            std::string digitos = codigo + "0000";
            c.parametros({codigoPontuado(digitos), digitos, nome.substr(0, 60)});
            c.executar();
        }
    }
    {
        db::Comando c(t, "INSERT INTO FONGRUPO (FONGRUPO, FONGRUPODESC) VALUES (?, ?)");
        for (const auto& [cod, nome] : p.fontes) {
            c.parametros({cod, nome});
            c.executar();
        }
    }
    {
        db::Comando c(
            t, "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES (?, ?, ?)");
        for (const auto& [chave, nome] : p.aplicacoes) {
            // The key joins two codes of three characters: "210000" is split into group "210" and
            // code "000".
            c.parametros({chave.substr(0, 3), chave.substr(3, 3), nome});
            c.executar();
        }
    }
    {
        db::Comando c(t, "INSERT INTO TABCATEC (CATEC, NOME) VALUES (?, ?)");
        for (const auto& [cod, nome] : p.categorias) {
            c.parametros({cod, nome});
            c.executar();
        }
    }
    {
        db::Comando c(t, "INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES (?, ?)");
        for (const auto& [cod, nome] : p.subfuncoes) {
            c.parametros({cod, nome});
            c.executar();
        }
    }
}

// Writes the registers that the ledger rows refer to, and counts accounts and expense records in
// resumo as it goes. The plan needs at least one entity, since the first one names the
// municipality's row.
void gravarCadastros(db::Transacao& t, const Plano& p, const OpcoesRazao& o, ResumoRazao& resumo) {
    {
        std::string sql =
            "INSERT INTO CADCLI (CLNT1, ENDERE, CGC, MEXER, CID, EST, CONTROLE_RESERVA, SEMXML, "
            "CICLO_PPA, PCASP, CIDADE_IBGE, CARREGA_XML, EMPRESA, ORDCRE, TRANSP_WEB";
        std::vector<db::Parametro> v = {p.entidades.front().nome,
                                        p.endereco,
                                        p.cnpj,
                                        std::to_string(p.exercicio),
                                        p.cidade,
                                        std::string("SP"),
                                        std::string("N"),
                                        std::string("N"),
                                        int64_t{p.exercicio - (p.exercicio - 2) % 4},
                                        std::string("S"),
                                        p.ibge,
                                        std::string("N"),
                                        int64_t{1},
                                        std::string("1"),
                                        std::string("S")};
        // The extra column and its value are added together. The placeholders are counted from the
        // values, so a column added to the text needs its value in the same position.
        if (o.multiEntidade) {
            sql += ", DB";
            v.push_back(int64_t{kDbDemo});
        }
        sql += ") VALUES (?";
        for (size_t i = 1; i < v.size(); ++i) sql += ", ?";
        sql += ")";
        t.executar(sql, v);
    }
    {
        db::Comando c(
            t,
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, ADM, TIPO, INCORPORADO, TRAVADIARIO, "
            "NOME_AUTORID, CARGO_AUTORID, CPF_AUTORID, NOME_CONT, CARGO_CONTADOR, CPF_CONT, "
            "NOME_TESOU, CARGO_TESOU, CPF_TESOU, NOME_ORDENA, CARGO_ORDENA, CPF_ORDENA, "
            "NOME_FINAN, CARGO_FINAN, CPF_FINAN) VALUES (?, ?, ?, ?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& e : p.entidades) {
            std::vector<db::Parametro> v = {int64_t{e.codigo}, e.nome, e.adm, int64_t{e.tipo}};
            // The treasury closed its ledger up to November.
            if (e.codigo == 1)
                v.push_back(db::Data{p.exercicio, 11, 30});
            else
                v.push_back(db::Nulo{});
            // The order of the five people follows the column groups of the INSERT, each with
            // name, position and CPF.
            for (const auto* pe :
                 {&e.autoridade, &e.contador, &e.tesoureiro, &e.ordenador, &e.financas}) {
                v.push_back(pe->nome);
                v.push_back(pe->cargo);
                v.push_back(pe->cpf);
            }
            c.parametros(v);
            c.executar();
        }
    }
    {
        db::BlobParam logo;
        logo.bytes = brasaoPng();
        t.executar("INSERT INTO LOGO (LOGO, MOSTRA) VALUES (?, 'S')", {logo});
    }
    {
        db::Comando c(t,
                      "INSERT INTO DESCON (CONTA, CONTA_XML, DV_CONTA_XML, BANCO, AGENCIA, RECUR, "
                      "VINGRUPO, VINCODIGO, EMPRESA, BALCO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const auto& cb : p.contas) {
            // Accounts without a number get no register row and are not counted; doBanco relies on
            // the same condition to give their rows a complete application code.
            if (cb.conta.empty()) continue;
            // For cadastroSemXml the empty string passes through texto and becomes NULL, so the
            // register row can be matched by number but not by the court's code.
            c.parametros({cb.conta, texto(cb.cadastroSemXml ? std::string() : cb.contaXml),
                          texto(cb.cadastroSemXml ? std::string() : cb.dv), cb.banco, cb.agencia,
                          cb.recur, cb.vingrupo, cb.vincodigo, int64_t{cb.ug}, cb.balco});
            c.executar();
            ++resumo.contas;
        }
    }
    {
        db::Comando c(t,
                      "INSERT INTO DESDIS (FICHA, EMPRESA, FUNCAO, SUBFUNCAO, PROGRAMA, CATEC, "
                      "MODALIDADE, FONGRUPO, VINGRUPO, VINCODIGO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?)");
        // Consortium records are registered here as well, although their commitments and ledger
        // rows carry no record number.
        for (const auto& f : p.fichas) {
            c.parametros({int64_t{f.numero}, int64_t{f.ug}, f.funcao, f.subfuncao, f.programa,
                          f.catec, int64_t{plano::modalidade(f.catec)}, f.fongrupo, f.vingrupo,
                          f.vincodigo});
            c.executar();
            ++resumo.fichas;
        }
    }
    // The demo user is written when a cipher key is given; otherwise SENHA is left untouched. With
    // multiEntidade the row also needs its own key and the DB number.
    if (!o.chaveCifra.empty()) {
        UsuarioCifrado u = cifrarUsuarioDemo(o.chaveCifra);
        // The enciphered forms are plain ASCII (see cifrarUsuarioDemo): no conversion needed.
        if (o.multiEntidade)
            t.executar(
                "INSERT INTO SENHA (PK_SENHA, DB, CODIGO, PERMISSAO, LOGIN, NOME, CPF) "
                "VALUES (1, ?, ?, ?, ?, ?, ?)",
                {int64_t{kDbDemo}, u.codigoCifrado, u.permissaoCifrada, std::string(kUsuarioDemo),
                 p.usuario.nome, p.usuario.cpf});
        else
            t.executar(
                "INSERT INTO SENHA (CODIGO, PERMISSAO, LOGIN, NOME, CPF) VALUES (?, ?, ?, ?, ?)",
                {u.codigoCifrado, u.permissaoCifrada, std::string(kUsuarioDemo), p.usuario.nome,
                 p.usuario.cpf});
    }
}

}  // namespace

// Computed once, on the first call, from the plan of 2024 with seed 1; later calls return the
// stored number.
int64_t minimoDeLancamentos() {
    static const int64_t n = minimo(plano::montar(2024, 1));
    return n;
}

// Rejects options before any work starts. Both limits are inclusive, so a request for exactly the
// minimum passes and leaves ajustes its reserve.
void validar(const OpcoesRazao& o) {
    if (o.exercicio < 2000 || o.exercicio > 2099)
        throw base::ErroUsuario("Exercício inválido: " + std::to_string(o.exercicio) +
                                ". Informe um ano entre 2000 e 2099.");
    int64_t minimo = minimoDeLancamentos();
    if (o.lancamentos < minimo)
        throw base::ErroUsuario(
            "O razão de demonstração precisa de pelo menos " + std::to_string(minimo) +
            " lançamentos para conter todas as contas, receitas e despesas que os quadros leem "
            "(pedido: " +
            std::to_string(o.lancamentos) + ").");
    if (o.lancamentos > kMaximoDeLancamentos)
        throw base::ErroUsuario("No máximo " + std::to_string(kMaximoDeLancamentos) +
                                " lançamentos (pedido: " + std::to_string(o.lancamentos) + ").");
}

// Writes the name catalogues in a transaction of their own, without registers or ledger. The seed
// matters because the names come from the same plan that preencherDemo builds.
void preencherCatalogos(db::Conexao& con, int exercicio, uint64_t semente) {
    Plano p = plano::montar(exercicio, semente);
    auto t = con.iniciar();
    gravarCatalogos(t, p);
    t.commit();
}

// Validates, builds the plan and writes catalogues, registers and ledger under one transaction, so
// an exception on the way means the commit is not reached and no part is committed alone.
ResumoRazao preencherDemo(db::Conexao& con, const OpcoesRazao& opcoes) {
    validar(opcoes);
    if (opcoes.progresso) opcoes.progresso("Cadastros", 0);
    Plano p = plano::montar(opcoes.exercicio, opcoes.semente);
    ResumoRazao resumo;
    auto t = con.iniciar();
    gravarCatalogos(t, p);
    gravarCadastros(t, p, opcoes, resumo);
    {
        // The inner block ends the generator, and with it its two INSERT commands, before the
        // transaction is committed.
        Gerador g(p, t, opcoes);
        g.gerar(resumo);
    }
    if (opcoes.progresso) opcoes.progresso("Lançamentos", 1);
    t.commit();
    return resumo;
}

}  // namespace ensino::demo
