/*
 * Presents the recorded origin of a figure as JSON and as a flat table for CSV or a workbook
 * sheet. In JSON, referenciasJson gives the bare references, paraJson puts the address before them
 * and can swap posting counts for the postings, and the tree form hangs a subtree under its term.
 * The table form starts from one fixed set of columns and appends lines, recursively for a tree.
 * Several lists are matched by position alone: group values with group columns, posting lists with
 * parts, subtrees with terms; reordering one without the other would misattribute figures.
 */
#include "framework/saidas/origens.h"

#include "framework/saidas/exportacao.h"

namespace ensino::framework {

namespace {

using Json = nlohmann::ordered_json;

// A missing value becomes an explicit null, so the key stays in the object. Both arms are spelled
// as Json because the conditional needs one common type.
Json opcional(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// Null means nothing was summed, which a reader can tell apart from a sum of zero.
Json valorParcela(const std::optional<db::Decimal>& v) {
    return v ? Json(emReal(*v)) : Json(nullptr);
}

Json grupoJson(const Parcela& p) {
    Json g = Json::object();
    // The loop stops at the shorter list, so a part without group values gives an empty object.
    for (std::size_t i = 0; i < p.grupo.size() && i < p.pedido.cabeca.grupos.size(); ++i)
        g[p.pedido.cabeca.grupos[i].sql()] = opcional(p.grupo[i]);
    return g;
}

Json lancamentoJson(const Parcela& p, const LancamentoRazao& l) {
    Json j = Json::object();
    const auto& nomes = LancamentoRazao::kColunas();
    // A posting's columns are the fixed ones followed by the part's group columns. With n fixed
    // columns, index n is grupos[0] and n + 1 is grupos[1], so a posting may hold no more columns
    // than both lists together.
    for (std::size_t i = 0; i < l.colunas.size(); ++i) {
        const std::string nome =
            i < nomes.size() ? nomes[i] : p.pedido.cabeca.grupos[i - nomes.size()].sql();
        // A group column that repeats a fixed one keeps the value already written.
        if (!j.contains(nome)) j[nome] = opcional(l.colunas[i]);
    }
    j["valor"] = emReal(l.valor);
    return j;
}

Json termoJson(const Termo& t) {
    Json j = {{"quadro", t.quadro},
              {"tabela", t.tabela},
              {"linha", t.linha},
              {"campo", t.campo},
              {"valor", valorJson(t.valor)}};
    // These two keys appear just when they say something; absence means no operation text and
    // ordinary rounding.
    if (!t.operacao.empty()) j["operacao"] = t.operacao;
    if (t.semArredondar) j["semArredondar"] = true;
    return j;
}

// A figure's origin without its address, where its place already names it (`valor` too, for a
// term that gives its value).
Json semEndereco(Json j, bool semValor = false) {
    // Erasing an absent key does nothing, so an object lacking part of the address is accepted.
    // The argument is a copy and the caller's object is untouched.
    for (const char* k : {"quadro", "tabela", "linha", "campo"}) j.erase(k);
    if (semValor) j.erase("valor");
    return j;
}

Json buscaJson(const PedidoRazao& p) {
    return {{"regra", regraEmPalavras(p)}, {"condicao", p.filtro.sql()}};
}

std::string grupoEmTexto(const Parcela& p) {
    std::string r;
    // Gives text such as "A = 1; B = (nulo)", so a null group value stays visible in the cell.
    for (std::size_t i = 0; i < p.grupo.size() && i < p.pedido.cabeca.grupos.size(); ++i)
        r += (r.empty() ? "" : "; ") + p.pedido.cabeca.grupos[i].sql() + " = " +
             p.grupo[i].value_or("(nulo)");
    return r;
}

}  // namespace

Json referenciasJson(const Origem& o) {
    Json j = Json::object();
    j["calculo"] = o.calculo;
    // "parcelas" and "termos" are written even when empty, because paraJson later indexes into
    // them; "buscas" and "arredondaCadaParcela" are optional. Here "lancamentos" is the number of
    // postings.
    Json parcelas = Json::array();
    for (const auto& p : o.parcelas)
        parcelas.push_back({{"regra", regraEmPalavras(p.pedido)},
                            {"condicao", p.pedido.filtro.sql()},
                            {"grupo", grupoJson(p)},
                            {"sinal", p.sinal},
                            {"valor", valorParcela(p.valor)},
                            {"lancamentos", p.lancamentos}});
    j["parcelas"] = std::move(parcelas);
    Json termos = Json::array();
    for (const auto& t : o.termos) termos.push_back(termoJson(t));
    j["termos"] = std::move(termos);
    if (!o.buscas.empty()) {
        Json buscas = Json::array();
        for (const auto& b : o.buscas) buscas.push_back(buscaJson(b));
        j["buscas"] = std::move(buscas);
    }
    if (o.arredondaCadaParcela) j["arredondaCadaParcela"] = true;
    return j;
}

Json paraJson(const OrigemDeValor& o, const LancamentosDasParcelas& l) {
    Json j = {{"quadro", o.quadro},
              {"tabela", o.tabela},
              {"linha", o.linha},
              {"campo", o.campo},
              {"valor", valorJson(o.valor)}};
    // Kept in a named variable because items() refers to the object it walks; a temporary could be
    // gone before the loop runs.
    const Json referencias = referenciasJson(o.origem);
    for (const auto& [chave, valor] : referencias.items()) j[chave] = valor;
    for (std::size_t i = 0; i < o.origem.parcelas.size(); ++i) {
        // Without postings, or past the last list supplied, the remaining parts keep their count
        // as "lancamentos".
        if (l.modo != LancamentosDasParcelas::Modo::Todos || i >= l.porParcela.size()) break;
        const Parcela& p = o.origem.parcelas[i];
        Json lancamentos = Json::array();
        for (const auto& x : l.porParcela[i]) lancamentos.push_back(lancamentoJson(p, x));
        // A reference into the result, so the assignments replace the count with the list in
        // place. "quantidade" then carries the count recorded with the part, not the length of the
        // list.
        Json& parte = j["parcelas"][i];
        parte["lancamentos"] = std::move(lancamentos);
        parte["quantidade"] = p.lancamentos;
    }
    // Separates an origin that was not recorded from one that was recorded but has neither parts
    // nor terms; the note is for the second case, whatever searches are listed.
    if (!o.registrada)
        j["registrada"] = false;
    else if (o.origem.parcelas.empty() && o.origem.termos.empty())
        j["observacao"] = "Nenhum lançamento atende às regras: o valor é zero ou nulo.";
    return j;
}

Json referenciasDoQuadro(const QuadroCalculado& q) {
    Json j = Json::object();
    if (!q.internas.empty()) {
        // paraJson renders q.tabelas, so a copy of the Quadro with the internal tables in that
        // place reuses it; the "tabelas" part alone is taken from the result.
        QuadroCalculado so = q;
        so.tabelas = so.internas;
        j["internas"] = paraJson(so)["tabelas"];
    }
    Json origens = Json::object();
    // Pointers avoid copying the two lists. Results are keyed by table name, so a name found in
    // both lists would keep just the later table's origins.
    for (const auto* lista : {&q.tabelas, &q.internas})
        for (const auto& t : *lista) {
            Json linhas = Json::array();
            for (std::size_t pos : t.ordem()) {
                Json campos = Json::object();
                for (int c = 0; c < static_cast<int>(t.campos().size()); ++c) {
                    // Cells without an origin are skipped, and rows and tables left with none are
                    // dropped below, which keeps the output to what can be explained.
                    if (!t.origemDe(pos, c)) continue;
                    const auto& nome = t.campos()[static_cast<std::size_t>(c)].nome;
                    // The default argument of paraJson asks for no postings, so parts carry counts
                    // here. The address goes, since table, row and field already give it, but
                    // "valor" stays.
                    campos[nome] = semEndereco(paraJson(origemNoQuadro(q, t.nome(), pos, nome)));
                }
                if (!campos.empty())
                    linhas.push_back({{"linha", chaveDaLinha(t, pos)}, {"campos", campos}});
            }
            if (!linhas.empty()) origens[t.nome()] = std::move(linhas);
        }
    // The figures printed outside the tables, as one row without key.
    Json valores = Json::object();
    for (const auto& v : q.valores) {
        if (!v.origem) continue;
        valores[v.nome] = semEndereco(paraJson(origemDoValorNomeado(q, v.nome)));
    }
    // The single row is wrapped in an array so that this entry has the same shape as a table's
    // list of rows.
    if (!valores.empty())
        origens[std::string(kTabelaDosValores)] =
            Json::array({{{"linha", ""}, {"campos", std::move(valores)}}});
    j["origens"] = std::move(origens);
    return j;
}

Json paraJsonComOrigens(const QuadroCalculado& q) {
    Json j = paraJson(q);
    const Json r = referenciasDoQuadro(q);
    // The added keys go after those of the plain JSON, whose own content is unchanged.
    for (const auto& [chave, valor] : r.items()) j[chave] = valor;
    return j;
}

namespace {

// One layout serves all four kinds of line, and the cells a kind does not use stay unwritten. The
// posting columns take their names from kColunas(), which is what lets acrescentarOrigem write
// them by name.
TabelaLinhas tabelaVazia() {
    TabelaLinhas t("origem");
    std::vector<Campo> campos = {
        Campo::texto("TIPO", 10),    Campo::inteiro("PARCELA"),   Campo::inteiro("SINAL"),
        Campo::texto("REGRA", 2000), Campo::texto("GRUPO", 1000), Campo::texto("QUADRO", 10),
        Campo::texto("TABELA", 40),  Campo::texto("LINHA", 1000), Campo::texto("CAMPO", 40)};
    for (const auto& c : LancamentoRazao::kColunas()) campos.push_back(Campo::texto(c, 40));
    campos.push_back(Campo::real("VALOR"));
    // Last: the columns before keep their places.
    campos.push_back(Campo::inteiro("QUANTIDADE"));
    campos.push_back(Campo::texto("FIGURA", 1000));
    t.prepararCampos(std::move(campos));
    return t;
}

// The figure an origin explains, as a line of the tree's table names it.
std::string nomeDaFigura(const OrigemDeValor& o) {
    // Gives "Quadro 1, cdsQ1, ACUMULADO" for a figure without a row key; a key goes between the
    // table and the field.
    return "Quadro " + o.quadro + ", " + o.tabela + (o.linha.empty() ? "" : ", " + o.linha) + ", " +
           o.campo;
}

// The lines of one figure's origin; with `figura`, each says whose it is.
void acrescentarOrigem(TabelaLinhas& t, const OrigemDeValor& o, const LancamentosDasParcelas& l,
                       const std::string& figura) {
    // Remembers where this figure's lines begin, because in a tree the table already holds those
    // of other figures.
    const std::size_t primeira = t.tamanho();
    for (std::size_t i = 0; i < o.origem.parcelas.size(); ++i) {
        const Parcela& p = o.origem.parcelas[i];
        std::size_t r = t.acrescentar();
        t.escrever(r, "TIPO", std::string("parcela"));
        // Parts are numbered from 1, and their posting lines repeat the number, which ties a
        // posting to its part.
        t.escrever(r, "PARCELA", static_cast<int>(i + 1));
        t.escrever(r, "SINAL", p.sinal);
        t.escrever(r, "REGRA", regraEmPalavras(p.pedido));
        t.escrever(r, "GRUPO", grupoEmTexto(p));
        // A part that summed nothing leaves VALOR unwritten instead of showing zero.
        if (p.valor) t.escrever(r, "VALOR", emReal(*p.valor));
        t.escrever(r, "QUANTIDADE", static_cast<int>(p.lancamentos));
        // Continues rather than stops, because the later parts still need their own lines when
        // there are no postings to list.
        if (l.modo != LancamentosDasParcelas::Modo::Todos || i >= l.porParcela.size()) continue;
        for (const auto& x : l.porParcela[i]) {
            r = t.acrescentar();
            t.escrever(r, "TIPO", std::string("lancamento"));
            t.escrever(r, "PARCELA", static_cast<int>(i + 1));
            const auto& nomes = LancamentoRazao::kColunas();
            // Just the fixed columns have a place in the table; the group columns that follow them
            // in a posting are already told in GRUPO on the part's line.
            for (std::size_t c = 0; c < nomes.size() && c < x.colunas.size(); ++c)
                if (x.colunas[c]) t.escrever(r, nomes[c], *x.colunas[c]);
            t.escrever(r, "VALOR", emReal(x.valor));
        }
    }
    for (const auto& termo : o.origem.termos) {
        const std::size_t r = t.acrescentar();
        t.escrever(r, "TIPO", std::string("termo"));
        // A term has no ledger rule, so REGRA carries its operation.
        t.escrever(r, "REGRA", termo.operacao);
        t.escrever(r, "QUADRO", termo.quadro);
        t.escrever(r, "TABELA", termo.tabela);
        t.escrever(r, "LINHA", termo.linha);
        t.escrever(r, "CAMPO", termo.campo);
        // At most one of the three tests matches, since the value holds one type at a time; a Null
        // term leaves both VALOR and GRUPO unwritten.
        if (const double* d = std::get_if<double>(&termo.valor)) t.escrever(r, "VALOR", *d);
        if (const int* n = std::get_if<int>(&termo.valor)) t.escrever(r, "VALOR", *n);
        if (const std::string* s = std::get_if<std::string>(&termo.valor))
            t.escrever(r, "GRUPO", *s);  // a figure the Quadro keeps as text
    }
    for (const auto& b : o.origem.buscas) {
        const std::size_t r = t.acrescentar();
        t.escrever(r, "TIPO", std::string("busca"));
        t.escrever(r, "REGRA", regraEmPalavras(b));
    }
    // Done last so that one pass marks the part, posting, term and search lines alike.
    if (!figura.empty())
        for (std::size_t r = primeira; r < t.tamanho(); ++r) t.escrever(r, "FIGURA", figura);
}

// The figure's lines come before those of its terms, depth first: if A has terms B and C, and B
// has D, the order is A, B, D, C. The recursion ends at a figure without subtrees.
void acrescentarArvore(TabelaLinhas& t, const ArvoreDeOrigem& a) {
    acrescentarOrigem(t, a.figura, {LancamentosDasParcelas::Modo::Todos, a.lancamentos},
                      nomeDaFigura(a.figura));
    for (const auto& termo : a.termos) acrescentarArvore(t, termo);
}

}  // namespace

TabelaLinhas tabelaDaOrigem(const OrigemDeValor& o, const LancamentosDasParcelas& l) {
    TabelaLinhas t = tabelaVazia();
    // The empty name leaves FIGURA unwritten, as the whole table belongs to one figure.
    acrescentarOrigem(t, o, l, {});
    return t;
}

TabelaLinhas tabelaDaArvore(const ArvoreDeOrigem& a) {
    TabelaLinhas t = tabelaVazia();
    acrescentarArvore(t, a);
    return t;
}

Json paraJson(const ArvoreDeOrigem& a) {
    Json j = paraJson(a.figura, {LancamentosDasParcelas::Modo::Todos, a.lancamentos});
    // Subtree i belongs to term i of the figure. A term without a matching subtree gets no
    // "origem".
    for (std::size_t i = 0; i < a.termos.size() && i < j["termos"].size(); ++i) {
        // "valor" is dropped along with the address because the enclosing term already states it.
        j["termos"][i]["origem"] = semEndereco(paraJson(a.termos[i]), true);
    }
    return j;
}

namespace {

FolhaPlanilha folha(const OrigemDeValor& o, TabelaLinhas tabela) {
    FolhaPlanilha f;
    f.nome = "Origem";
    const Json v = valorJson(o.valor);
    f.legendas = {"De onde vem este valor? Quadro " + o.quadro + ", tabela " + o.tabela +
                      (o.linha.empty() ? std::string() : ", linha " + o.linha) + ", campo " +
                      o.campo,
                  "Valor: " + (v.is_string() ? v.get<std::string>() : v.dump()),
                  "Cálculo: " + o.origem.calculo};
    f.tabelas.push_back(std::move(tabela));
    return f;
}

}  // namespace

FolhaPlanilha folhaDaOrigem(const OrigemDeValor& o, const LancamentosDasParcelas& l) {
    return folha(o, tabelaDaOrigem(o, l));
}

// The legends describe the root figure; the figures below it are told apart by the FIGURA column.
FolhaPlanilha folhaDaArvore(const ArvoreDeOrigem& a) {
    return folha(a.figura, tabelaDaArvore(a));
}

}  // namespace ensino::framework
