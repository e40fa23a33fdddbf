/*
 * Runs the checks of a trimester over the calculated Quadros and the ledger, and turns the
 * findings into JSON, a printable table or the error that refuses a publication.
 * verificarTrimestre passes the checks to the calculation of the package's Quadros as work for the
 * same snapshot; a caller that already holds a context and the calculated Quadros can use
 * verificarNoInstantaneo directly. Every check writes to one shared ResultadoVerificacao, which is
 * sorted once at the end. The JSON and the table keep that order.
 */
#include "quadros/verificacao/verificacao.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "quadros/pacote.h"
#include "quadros/verificacao/verificacao_comum.h"

namespace ensino::quadros {

using framework::ContextoImpressao;
using framework::TabelaLinhas;
using namespace verificacao;

namespace {

void ordenar(std::vector<Achado>& achados) {
    std::stable_sort(achados.begin(), achados.end(), [](const Achado& a, const Achado& b) {
        // Gravity is compared by its enum value, so the order in which Gravidade declares its
        // values decides which findings come first.
        if (a.gravidade != b.gravidade) return a.gravidade < b.gravidade;
        // Within a gravity the larger amount comes first. Amounts are compared through centavos,
        // and the stable sort leaves ties in the order the checks added them.
        return centavos(a.valor) > centavos(b.valor);
    });
}

std::string textoSituacao(SituacaoCheck s) {
    switch (s) {
        case SituacaoCheck::Executada:
            return "executada";
        case SituacaoCheck::SemObjeto:
            return "sem objeto";
        case SituacaoCheck::NaoExecutada:
            return "não executada";
    }
    // Reached only by a value outside the cases above; a new situation needs its own case or it
    // prints as empty text.
    return {};
}

// Joins the parts that are filled in, for example "Quadro 6, cdsQ6, ORDEM 30, PAGO", with the
// description in parentheses at the end.
std::string textoFigura(const ReferenciaFigura& f) {
    std::string t = "Quadro " + f.quadro;
    if (!f.tabela.empty()) t += ", " + f.tabela;
    for (const auto& [k, v] : f.linha) t += ", " + k + " " + v;
    if (!f.campo.empty()) t += ", " + f.campo;
    // figuraDaFonte keeps a source of a single part whole as the description. For "Quadro 5" that
    // equals the text built so far, and the comparison avoids "Quadro 5 (Quadro 5)".
    if (!f.descricao.empty() && f.descricao != t) t += " (" + f.descricao + ")";
    return t;
}

}  // namespace

std::string textoGravidade(Gravidade g) {
    switch (g) {
        case Gravidade::Impeditivo:
            return "impeditivo";
        case Gravidade::Alerta:
            return "alerta";
        case Gravidade::Aviso:
            return "aviso";
    }
    return {};
}

// Its parts are separated by ", " outside parentheses.
ReferenciaFigura figuraDaFonte(const std::string& fonte) {
    // Starting with one empty part keeps back() and partes[0] valid even for an empty source.
    std::vector<std::string> partes(1);
    int nivel = 0;
    for (std::size_t i = 0; i < fonte.size(); ++i) {
        const char c = fonte[i];
        if (c == '(') ++nivel;
        if (c == ')') --nivel;
        // A comma splits only outside parentheses and when a space follows, so "1,5" stays whole.
        // The extra step of i drops that space.
        if (nivel == 0 && c == ',' && i + 1 < fonte.size() && fonte[i + 1] == ' ') {
            partes.emplace_back();
            ++i;
            continue;
        }
        partes.back() += c;
    }
    ReferenciaFigura f;
    if (partes[0].rfind("Quadro ", 0) == 0) f.quadro = partes[0].substr(7);
    // With four parts or more, the second is the table, the third the row and the last the field.
    // "Quadro 6, cdsQ6, ORDEM 30 (X), PAGO" gives quadro 6, tabela cdsQ6, linha ORDEM = 30,
    // descricao X and campo PAGO.
    if (partes.size() >= 4) {
        f.tabela = partes[1];
        // "ORDEM 30 + 31 + 32 (DESPESAS LÍQUIDAS)": the key, its rows, their caption.
        std::string linha = partes[2];
        if (const auto p = linha.find(" ("); p != std::string::npos && linha.back() == ')') {
            // The 3 stands for the space and the two parentheses: in "ORDEM 30 (X)" p is 8 and the
            // size 12, which leaves one character from position 10.
            f.descricao = linha.substr(p + 2, linha.size() - p - 3);
            linha.erase(p);
        }
        // Only the first space separates key from value, so "ORDEM 30 + 31 + 32" keeps "30 + 31 +
        // 32" as one value. Without a space the whole text is the key and the value is empty.
        const std::size_t sp = linha.find(' ');
        f.linha.emplace_back(linha.substr(0, sp),
                             sp == std::string::npos ? std::string() : linha.substr(sp + 1));
        f.campo = partes.back();
    } else if (partes.size() >= 2) {
        // The shorter form names no table or row: "Quadro 2, ACUMULADO das receitas" gives campo
        // ACUMULADO and descricao "das receitas".
        const std::size_t sp = partes[1].find(' ');
        f.campo = partes[1].substr(0, sp);
        if (sp != std::string::npos) f.descricao = partes[1].substr(sp + 1);
    } else {
        f.descricao = fonte;
    }
    return f;
}

bool ResultadoVerificacao::impeditivo() const {
    return quantos(Gravidade::Impeditivo) > 0;
}

std::size_t ResultadoVerificacao::quantos(Gravidade g) const {
    return static_cast<std::size_t>(std::count_if(
        achados.begin(), achados.end(), [g](const Achado& a) { return a.gravidade == g; }));
}

void pedidosDaVerificacao(ContextoImpressao& ctx) {
    pedidosDoRazao(ctx);
}

ResultadoVerificacao verificarNoInstantaneo(ContextoImpressao& ctx,
                                            const framework::QuadrosCalculados& calculados,
                                            int trimestre, const OpcoesVerificacao& opcoes) {
    ResultadoVerificacao r;
    r.trimestre = trimestre;
    r.periodo = ctx.periodo();
    const auto& qs = calculados.quadros;
    // The indicators are filled in before the checks run: minimos and fundebNaoAplicado receive
    // only r, so whatever they work from must already be in it.
    r.indicadores = calcularIndicadores(qs, opcoes.minimoRecursosProprios);
    verificarDiario(ctx, r);
    const Catalogos cat = lerCatalogos(ctx.transacao(), r);
    receitasSemCadastro(qs, r);
    codigosSemCadastro(qs, cat, r);
    despesasForaDosQuadros(ctx, cat, r);
    estagiosForaDeOrdem(qs, r);
    saldosNegativos(qs, r);
    minimos(r);
    fundebNaoAplicado(r);
    percentuaisSemBase(qs, r);
    trimestresAnteriores(ctx, qs, opcoes, r);
    // Sorting has to stay last, since a finding added after it would break the order the outputs
    // rely on.
    ordenar(r.achados);
    return r;
}

framework::TrabalhoNoInstantaneo trabalhoDeVerificacao(int trimestre, OpcoesVerificacao opcoes,
                                                       ResultadoVerificacao& resultado) {
    // The work holds its own copy of the options but only a reference to the result, so the caller
    // must keep resultado alive until the work has run.
    return {&pedidosDaVerificacao,
            [trimestre, opcoes = std::move(opcoes), &resultado](
                ContextoImpressao& ctx, const framework::QuadrosCalculados& calculados) {
                resultado = verificarNoInstantaneo(ctx, calculados, trimestre, opcoes);
            }};
}

ResultadoVerificacao verificarTrimestre(db::Conexao& conexao, const framework::Periodo& periodo,
                                        int trimestre, const OpcoesVerificacao& opcoes,
                                        const ContextoImpressao::FabricaRazao& fabrica) {
    std::vector<framework::CalculoQuadro> definicoes;
    for (const auto* q : quadrosDoPacote()) definicoes.push_back(q->calculo());
    // Filled through the reference held by the work while calcularQuadros runs; the calculated
    // Quadros themselves are not returned.
    ResultadoVerificacao r;
    framework::calcularQuadros(conexao, definicoes, periodo, {}, fabrica,
                               trabalhoDeVerificacao(trimestre, opcoes, r));
    return r;
}

nlohmann::ordered_json verificacaoJson(const ResultadoVerificacao& r) {
    using J = nlohmann::ordered_json;
    // ordered_json writes keys in the order they are inserted, so the order of the statements
    // below is the order of the output.
    J j;
    j["exercicio"] = framework::exercicioDoCliente(r.periodo.vExercicio);
    j["trimestre"] = r.trimestre;
    j["periodo"] = {{"inicio", r.periodo.dataInicial.ddmmaaaa()},
                    {"fim", r.periodo.dataFinal.ddmmaaaa()}};
    j["unidade"] = r.periodo.vDivisor;
    j["impeditivos"] = r.quantos(Gravidade::Impeditivo);
    j["alertas"] = r.quantos(Gravidade::Alerta);
    j["avisos"] = r.quantos(Gravidade::Aviso);
    j["achados"] = J::array();
    for (const auto& a : r.achados) {
        J valores = J::object();
        for (const auto& [k, v] : a.valores) valores[k] = v;
        J figuras = J::array();
        for (const auto& f : a.figuras) {
            // The row's pairs become an object, so a key name that occurred twice would keep only
            // its last value.
            J linha = J::object();
            for (const auto& [k, v] : f.linha) linha[k] = v;
            figuras.push_back({{"quadro", f.quadro},
                               {"tabela", f.tabela},
                               {"linha", linha},
                               {"campo", f.campo},
                               {"descricao", f.descricao}});
        }
        J lancamentos = J::array();
        for (const auto& l : a.lancamentos) {
            // An absent value becomes null instead of 0 or an empty text, so a reader can tell a
            // missing debit from a debit of zero.
            auto opcional = [](const auto& v) { return v ? J(*v) : J(); };
            lancamentos.push_back({{"balco", l.balco},
                                   {"codre", l.codre},
                                   {"data", l.data ? J(l.data->ddmmaaaa()) : J()},
                                   {"ie", opcional(l.ie)},
                                   {"debito", opcional(l.debito)},
                                   {"credito", opcional(l.credito)}});
        }
        j["achados"].push_back(
            {{"codigo", a.codigo},
             {"gravidade", textoGravidade(a.gravidade)},
             {"mensagem", a.mensagem},
             {"valor", a.valor},
             {"valores", valores},
             {"referencias", {{"figuras", figuras}, {"lancamentos", lancamentos}}}});
    }
    // Lists the recorded checks with their situation, so that a check that did not run can be told
    // from one that found nothing.
    j["verificacoes"] = J::array();
    for (const auto& v : r.verificacoes)
        j["verificacoes"].push_back({{"codigo", v.codigo},
                                     {"situacao", textoSituacao(v.situacao)},
                                     {"observacao", v.observacao}});
    return j;
}

TabelaLinhas tabelaVerificacao(const ResultadoVerificacao& r) {
    using framework::Campo;
    TabelaLinhas t("cdsVerificacao");
    t.prepararCampos({Campo::inteiro("ORDEM"), Campo::texto("GRAVIDADE", 20),
                      Campo::texto("CODIGO", 60), Campo::real("VALOR"),
                      Campo::texto("MENSAGEM", 2000), Campo::texto("REFERENCIAS", 4000)});
    int ordem = 0;
    for (const auto& a : r.achados) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "ORDEM", ++ordem);
        std::string g = textoGravidade(a.gravidade);
        // Capitalises the first letter for print ("alerta" becomes "Alerta"). The cast to unsigned
        // char is needed because toupper is undefined for negative char values.
        g[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(g[0])));
        t.escrever(l, "GRAVIDADE", g);
        t.escrever(l, "CODIGO", a.codigo);
        t.escrever(l, "VALOR", a.valor);
        t.escrever(l, "MENSAGEM", a.mensagem);
        std::string refs;
        for (const auto& f : a.figuras) refs += (refs.empty() ? "" : "; ") + textoFigura(f);
        if (!a.lancamentos.empty()) {
            refs += std::string(refs.empty() ? "" : ". ") + "Lançamentos: ";
            for (std::size_t i = 0; i < a.lancamentos.size(); ++i) {
                const auto& p = a.lancamentos[i];
                // An absent IE, debit or credit prints as "-" and an absent date as "sem data";
                // the revenue is left out when its code is empty.
                refs += (i == 0 ? "" : "; ") + (p.data ? p.data->ddmmaaaa() : "sem data") +
                        " conta " + p.balco + (p.codre.empty() ? "" : " receita " + p.codre) +
                        " IE " + (p.ie ? std::to_string(*p.ie) : "-") + " D " +
                        (p.debito ? report::formatarNumero(*p.debito, kFormatoValor) : "-") +
                        " C " +
                        (p.credito ? report::formatarNumero(*p.credito, kFormatoValor) : "-");
            }
        }
        // Cut to the size declared for the field. The JSON carries the figures and postings in
        // full.
        t.escrever(l, "REFERENCIAS", refs.substr(0, 4000));
    }
    // With no findings the table still gets one row, so the page states the outcome instead of
    // printing an empty body. CODIGO, VALOR and REFERENCIAS are not written.
    if (r.achados.empty()) {
        const std::size_t l = t.acrescentar();
        t.escrever(l, "ORDEM", 1);
        t.escrever(l, "GRAVIDADE", std::string("-"));
        t.escrever(l, "MENSAGEM",
                   std::string("Nenhuma verificação encontrou problema no "
                               "trimestre."));
    }
    return t;
}

// The message is built inside the base initialiser, before codigos exists, so the lambda gathers
// the codes from r by itself. It expects at least one blocking finding, otherwise the text would
// report 0 and an empty list.
VerificacaoImpeditiva::VerificacaoImpeditiva(const ResultadoVerificacao& r)
    : base::ErroUsuario([&] {
          // The set removes repeats and sorts the codes, while the number in the message counts
          // findings: three findings under two codes read as 3 followed by two codes.
          std::set<std::string> c;
          for (const auto& a : r.achados)
              if (a.gravidade == Gravidade::Impeditivo) c.insert(a.codigo);
          std::string lista;
          for (const auto& x : c) lista += (lista.empty() ? "" : ", ") + x;
          return "A publicação foi recusada: a verificação do trimestre encontrou " +
                 std::to_string(r.quantos(Gravidade::Impeditivo)) + " achado(s) impeditivo(s) (" +
                 lista +
                 "). Nada foi gravado nem publicado; corrija o que eles apontam (ensino-cli "
                 "verificar mostra os detalhes) e gere o pacote de novo.";
      }()) {
    // codigos also holds each blocking code once, but in the order of the findings, so it can
    // differ from the alphabetical list in the message.
    for (const auto& a : r.achados)
        if (a.gravidade == Gravidade::Impeditivo &&
            std::find(codigos.begin(), codigos.end(), a.codigo) == codigos.end())
            codigos.push_back(a.codigo);
}

}  // namespace ensino::quadros
