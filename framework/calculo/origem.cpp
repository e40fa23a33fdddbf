/*
 * Records how table figures were obtained and answers questions about them later. The annotating
 * functions store an Origem beside a cell through anotar, which does nothing on a table that
 * records no origins. Terms from the same table keep a row position until they are read, when
 * chaveDaLinha turns it into a key that localizarLinha can read back. QuadroExplicado calculates
 * one quadro with origins recorded, calculates others in its scope on demand in the same context,
 * and follows terms from figure to figure down to the ledger entries.
 */
#include "framework/calculo/origem.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>

#include "base/texto.h"
#include "framework/calculo/arredonda.h"

namespace ensino::framework {

namespace {

// ---------------------------------------------------------------------- words

// A column as the accountant names it: plural (for prefixes and lists) and singular.
struct NomeColuna {
    std::string_view sql, plural, singular;
};
// Entries are matched against the complete printed SQL of a column, so a column wrapped in a
// larger expression finds no entry here and keeps its SQL as its name.
constexpr NomeColuna kNomes[] = {
    {"P.BALCO", "contas", "conta"},
    {"P.CODRE", "receitas", "receita"},
    {"P.DATAE", "lançamentos", "data"},
    {"P.IE", "tipos de lançamento", "tipo de lançamento"},
    {"P.UG", "entidades", "entidade"},
    {"P.FONGRUPO", "grupos de fonte de recurso", "grupo de fonte de recurso"},
    {"P.VINGRUPO", "grupos de aplicação", "grupo de aplicação"},
    {"P.VINCODIGO", "códigos de aplicação", "código de aplicação"},
    {"P.CONTA", "contas bancárias", "conta bancária"},
    {"P.FICHA_DES", "fichas de despesa", "ficha de despesa"},
    {"P.PKEMP", "empenhos", "empenho"},
    {"P.CDCATEC", "categorias econômicas", "categoria econômica"},
    {"P.CDFUNCAO", "funções", "função"},
    {"P.CDSUBFUNCAO", "subfunções", "subfunção"},
    {"R.NOMRE", "nomes de receita", "nome da receita"},
    {"F.FONGRUPODESC", "descrições da fonte", "descrição da fonte"},
    {"V.VINCODIGONOME", "nomes da aplicação", "nome da aplicação"},
    {"T.CATEC", "categorias econômicas", "categoria econômica"},
};

std::string nome(const Coluna& c, bool plural) {
    const std::string sql = c.sql();
    for (const auto& n : kNomes)
        if (n.sql == sql) return std::string(plural ? n.plural : n.singular);
    return sql;  // an expression of the program's own: as the statement writes it
}

// "a, b ou c"
std::string enumerar(const std::vector<std::string>& itens, std::string_view conjuncao) {
    // The conjunction takes the place of the comma before the last item. One item stands alone,
    // and an empty list gives an empty text.
    std::string r;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        if (i) r += i + 1 == itens.size() ? " " + std::string(conjuncao) + " " : ", ";
        r += itens[i];
    }
    return r;
}

// The prefixes of one column an alternative lists ("contas 6212x ou 6213x"), or none.
std::optional<std::vector<std::string>> prefixosDeUmaColuna(const Filtro& f) {
    // An alternative without parts must stop here, because the loop and the caller both read
    // partes().front().
    if (f.tipo() != Filtro::Tipo::Algum || f.partes().empty()) return std::nullopt;
    std::vector<std::string> r;
    for (const auto& p : f.partes()) {
        // One part of another kind or on another column gives up the short form, and palavras then
        // writes the parts separately in parentheses.
        if (p.tipo() != Filtro::Tipo::Comeca || !(p.coluna() == f.partes().front().coluna()))
            return std::nullopt;
        r.push_back(p.texto() + "x");
    }
    return r;
}

std::string palavras(const Filtro& f) {
    using T = Filtro::Tipo;
    switch (f.tipo()) {
        case T::Vazio:
            return "todos os lançamentos";
        case T::Comeca:
            return nome(f.coluna(), true) + " " + f.texto() + "x";
        case T::NaoComeca:
            return "exceto " + nome(f.coluna(), true) + " " + f.texto() + "x";
        case T::Igual:
            return nome(f.coluna(), false) + " " + f.texto();
        case T::EmLista:
            return nome(f.coluna(), true) + " " + enumerar(f.textos(), "ou");
        case T::NaoComo:
            return nome(f.coluna(), false) + " diferente de " + f.texto();
        case T::AteData:
            return (f.coluna() == col::DATAE ? std::string("lançamentos")
                                             : nome(f.coluna(), true)) +
                   " até " + f.data().ddmmaaaa();
        case T::AteInteiro:
            return nome(f.coluna(), true) + " até " + std::to_string(f.inteiro());
        case T::DesdeInteiro:
            return nome(f.coluna(), true) + " a partir de " + std::to_string(f.inteiro());
        case T::Todos: {
            std::vector<std::string> partes;
            for (const auto& p : f.partes())
                if (!p.vazio()) partes.push_back(palavras(p));
            return enumerar(partes, "e");
        }
        case T::Algum: {
            if (auto prefixos = prefixosDeUmaColuna(f))
                return nome(f.partes().front().coluna(), true) + " " + enumerar(*prefixos, "ou");
            // The parentheses keep an "e" inside one alternative from being read together with the
            // "ou" between alternatives.
            std::vector<std::string> partes;
            for (const auto& p : f.partes()) partes.push_back("(" + palavras(p) + ")");
            return enumerar(partes, "ou");
        }
        case T::Nao:
            return "exceto (" + palavras(f.partes().front()) + ")";
    }
    return f.sql();
}

std::string somaEmPalavras(Sinal s) {
    switch (s) {
        case Sinal::DebitoMenosCredito:
            return "débitos menos créditos";
        case Sinal::CreditoMenosDebito:
            return "créditos menos débitos";
        case Sinal::Debitos:
            return "débitos";
        case Sinal::Creditos:
            return "créditos";
    }
    return "débitos menos créditos";
}

// ---------------------------------------------------------------------- row keys

std::string textoDe(const Valor& v) {
    // Integers and texts have a written form here; Null and other kinds give an empty text. That
    // is why casa tests for Null before it compares.
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

std::string entreAspas(const std::string& s) {
    // These are the values lerChave could misread or a reader could overlook if they stood bare: a
    // comma would end the value, and an empty or blank-edged one would be hard to see. The value
    // 10,5 becomes "10,5" and a"b becomes "a""b".
    const bool precisa = s.find_first_of(",\"=") != std::string::npos ||
                         (!s.empty() && (s.front() == ' ' || s.back() == ' ')) || s.empty();
    if (!precisa) return s;
    std::string r = "\"";
    for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

// The fields a key is made of, in the order tried: index fields, other integer fields, then
// text fields.
std::vector<int> camposDeChave(const TabelaLinhas& t) {
    std::vector<int> r;
    // Keeps the first place a field was given, so an index field that is also an integer or a text
    // is not repeated by the later loops.
    auto juntar = [&](int c) {
        if (std::find(r.begin(), r.end(), c) == r.end()) r.push_back(c);
    };
    // The index is a list separated by semicolons, and its order becomes the order of the key. A
    // name the table does not have is passed over.
    std::string_view indice = t.indice();
    while (!indice.empty()) {
        const auto fim = indice.find(';');
        const auto nomeCampo = indice.substr(0, fim);
        if (t.temCampo(nomeCampo)) juntar(t.campo(nomeCampo));
        indice = fim == std::string_view::npos ? std::string_view() : indice.substr(fim + 1);
    }
    for (int c = 0; c < static_cast<int>(t.campos().size()); ++c)
        if (t.campos()[static_cast<std::size_t>(c)].tipo == TipoCampo::Inteiro) juntar(c);
    for (int c = 0; c < static_cast<int>(t.campos().size()); ++c)
        if (t.campos()[static_cast<std::size_t>(c)].tipo == TipoCampo::Texto) juntar(c);
    return r;
}

// Tells chaveNova which fields must stay in a key. It walks the same semicolon list as
// camposDeChave but compares names directly, after cutting trailing blanks from the index name.
bool doIndice(const TabelaLinhas& t, int campo) {
    std::string_view indice = t.indice();
    const std::string& nome = t.campos()[static_cast<std::size_t>(campo)].nome;
    while (!indice.empty()) {
        const auto fim = indice.find(';');
        if (base::semBrancosFinais(std::string(indice.substr(0, fim))) == nome) return true;
        indice = fim == std::string_view::npos ? std::string_view() : indice.substr(fim + 1);
    }
    return false;
}

// Field index and value of one "CAMPO=valor" item (empty value: Null or an empty text).
struct Item {
    int campo;
    std::string valor;
};

// A row matches when it agrees with all the items, so an empty list of items matches any row. Null
// agrees with an empty value alone, and so does an empty text, so the two cannot be told apart by
// key. Trailing blanks are ignored on both sides.
bool casa(const TabelaLinhas& t, std::size_t pos, const std::vector<Item>& itens) {
    for (const auto& i : itens) {
        const Valor& v = t.valor(pos, i.campo);
        if (std::holds_alternative<std::monostate>(v)) {
            if (!i.valor.empty()) return false;
        } else if (base::semBrancosFinais(textoDe(v)) != base::semBrancosFinais(i.valor)) {
            return false;
        }
    }
    return true;
}

// Walks the table in browse order, so the matches come out in the order a reader sees the rows.
std::vector<std::size_t> casam(const TabelaLinhas& t, const std::vector<Item>& itens) {
    std::vector<std::size_t> r;
    for (std::size_t pos : t.ordem())
        if (casa(t, pos, itens)) r.push_back(pos);
    return r;
}

// Writes the syntax lerChave reads. Quoting through entreAspas is what lets a value with commas or
// quotes survive the round trip.
std::string escrever(const TabelaLinhas& t, const std::vector<Item>& itens) {
    std::string r;
    for (const auto& i : itens)
        r += (r.empty() ? "" : ",") + t.campos()[static_cast<std::size_t>(i.campo)].nome + "=" +
             entreAspas(i.valor);
    return r;
}

// A row has two numbers: pos, its index in the table, and its place in the browse order, which
// this returns from 0. With the order {4, 0, 2}, pos 0 gives 1 and is shown to the user as #2. A
// pos absent from the order gives the order's size.
std::size_t posicaoNaOrdem(const TabelaLinhas& t, std::size_t pos) {
    const auto ordem = t.ordem();
    return static_cast<std::size_t>(std::find(ordem.begin(), ordem.end(), pos) - ordem.begin());
}

// "CAMPO=valor,CAMPO="v,1"" -> items; throws ChaveInvalida.
std::vector<Item> lerChave(const TabelaLinhas& t, std::string_view chave) {
    std::vector<Item> r;
    std::size_t i = 0;
    // Builds the exception without throwing it, so that the throw stays visible at the place where
    // reading fails.
    auto erro = [&](const std::string& m) {
        return ChaveInvalida("A linha \"" + std::string(chave) + "\" não se lê: " + m +
                             ". Escreva CAMPO=valor[,CAMPO=valor] (valores com vírgula entre "
                             "aspas) ou #n, a posição da linha na tabela.");
    };
    while (i < chave.size()) {
        const auto igual = chave.find('=', i);
        if (igual == std::string_view::npos) throw erro("falta o sinal = depois do campo");
        const std::string campo = base::aparado(std::string(chave.substr(i, igual - i)));
        if (!t.temCampo(campo))
            throw erro("a tabela " + t.nome() + " não tem o campo \"" + campo + "\"");
        std::string valor;
        i = igual + 1;
        // A quote opens a quoted value only directly after the equals sign; further on in a bare
        // value it is an ordinary character.
        if (i < chave.size() && chave[i] == '"') {
            ++i;
            for (;;) {
                if (i >= chave.size()) throw erro("aspas sem fechamento");
                if (chave[i] == '"') {
                    // Two quotes together stand for one inside the value, so "a""b" reads as a"b.
                    // The check must look one character ahead before treating a quote as the
                    // closing one.
                    if (i + 1 < chave.size() && chave[i + 1] == '"') {
                        valor += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                valor += chave[i++];
            }
            // After the closing quote the next character must be the comma of the next item or the
            // end of the key.
            if (i < chave.size() && chave[i] != ',') throw erro("texto depois das aspas");
        } else {
            // A bare value runs to the next comma with its blanks kept, and may itself contain an
            // equals sign. "CAMPO=" gives an empty value, which matches Null or an empty text.
            const auto virgula = chave.find(',', i);
            valor = std::string(chave.substr(
                i, virgula == std::string_view::npos ? std::string_view::npos : virgula - i));
            i = virgula == std::string_view::npos ? chave.size() : virgula;
        }
        // Since the comma is skipped without asking for another item, a key ending in a comma is
        // accepted.
        if (i < chave.size()) ++i;  // the comma
        r.push_back({t.campo(campo), std::move(valor)});
    }
    // A key with no characters gets here without items. Rejecting it matters to nenhumaLinha,
    // which subtracts 1 from the number of items.
    if (r.empty()) throw erro("chave vazia");
    return r;
}

// Lists rows for an error message with both forms a user can type back, the #n position and the
// key. The list stops at 40 rows: with 45 it ends in "... e mais 5 linhas".
std::string candidatas(const TabelaLinhas& t, const std::vector<std::size_t>& linhas) {
    constexpr std::size_t kMaximo = 40;
    std::string r;
    for (std::size_t k = 0; k < linhas.size() && k < kMaximo; ++k) {
        const std::size_t pos = linhas[k];
        std::string titulo;
        // The first of these fields that exists and is not Null supplies the title, even when it
        // trims to nothing; in that case no parentheses are printed.
        for (const char* c : {"TITULO", "COLUNA1", "GRUPO"})
            if (t.temCampo(c) && !t.nulo(pos, c)) {
                titulo = base::aparado(t.texto(pos, c).value_or(""));
                break;
            }
        r += "\n  #" + std::to_string(posicaoNaOrdem(t, pos) + 1) + "  " + chaveDaLinha(t, pos) +
             (titulo.empty() ? "" : "  (" + titulo + ")");
    }
    if (linhas.size() > kMaximo)
        r += "\n  ... e mais " + std::to_string(linhas.size() - kMaximo) + " linhas";
    return r;
}

}  // namespace

std::string regraEmPalavras(const Filtro& filtro) {
    std::string r = palavras(filtro);
    // The cast keeps toupper defined for bytes above 127, which a signed char holds as negative
    // numbers.
    if (!r.empty()) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
    return r;
}

// A filter on P.BALCO starting with 6212, summed credits minus debits and grouped by P.CODRE and
// P.UG, reads "Contas 6212x; soma de créditos menos débitos por receita e entidade".
std::string regraEmPalavras(const PedidoRazao& pedido) {
    std::string r =
        regraEmPalavras(pedido.filtro) + "; soma de " + somaEmPalavras(pedido.cabeca.sinal);
    if (!pedido.cabeca.grupos.empty()) {
        std::vector<std::string> grupos;
        for (const auto& g : pedido.cabeca.grupos) grupos.push_back(nome(g, false));
        r += " por " + enumerar(grupos, "e");
    }
    return r;
}

// The origin is built by a function so that its texts and lists cost nothing when the table
// records no origins. The function runs before this returns, which is why callers can capture
// locals by reference and move out of them.
void anotar(TabelaLinhas& t, std::size_t linha, std::string_view campo,
            const std::function<Origem()>& fazer) {
    if (!t.registraOrigens()) return;
    t.anotarOrigem(linha, t.campo(campo), std::make_shared<const Origem>(fazer()));
}

// Returns a copy, and an empty Origem when nothing was recorded. A caller that must tell the two
// apart has to test the pointer, as origemNoQuadro does.
Origem origemDe(const TabelaLinhas& t, std::size_t linha, std::string_view campo) {
    const auto o = t.origemDe(linha, t.campo(campo));
    return o ? *o : Origem{};
}

// Records the origin without touching the value, which the caller writes itself; somarParcela is
// the variant that does both.
void anotarParcela(TabelaLinhas& t, std::size_t linha, std::string_view campo,
                   const PedidoRazao& pedido, const LinhaRazao& r, int sinal) {
    anotar(t, linha, campo, [&] {
        Origem o;
        o.calculo = "Soma do razão na unidade do relatório, arredondada a centavos";
        o.parcelas.push_back(parcela(pedido, r, sinal));
        return o;
    });
}

void anotarSemLancamentos(TabelaLinhas& t, std::size_t linha, std::string_view campo,
                          const PedidoRazao& pedido) {
    anotar(t, linha, campo, [&] {
        Origem o;
        o.calculo = "Nenhum lançamento desta linha atende à regra: zero";
        // The request goes to buscas instead of parcelas: it was asked and found nothing, so there
        // is no ledger row to cite. A request with an empty filter is not listed.
        if (!pedido.filtro.vazio()) o.buscas.push_back(pedido);
        return o;
    });
}

void anotarCalculo(TabelaLinhas& t, std::size_t linha, std::string_view campo, std::string calculo,
                   const std::function<std::vector<Termo>()>& termos) {
    anotar(t, linha, campo, [&] {
        Origem o;
        o.calculo = std::move(calculo);
        // The terms come from a function, so the rows are not searched when origins are off.
        o.termos = termos();
        return o;
    });
}

void anotarZero(TabelaLinhas& t, std::size_t linha, std::string_view campo) {
    anotar(t, linha, campo, [] {
        Origem o;
        o.calculo = "Zero: nenhuma regra do razão alimenta este campo nesta linha";
        return o;
    });
}

void somarParcela(TabelaLinhas& t, std::size_t linha, std::string_view campo, double valor,
                  const PedidoRazao& pedido, const LinhaRazao* r, int sinal) {
    // The earlier origin is copied out before the cell is written, then extended and stored again.
    // Repeated calls thus build up one list of parts without depending on what escrever does to
    // the stored origin.
    Origem antes = t.registraOrigens() ? origemDe(t, linha, campo) : Origem{};
    // The sum is rounded at each call, so the order and number of calls can affect the cents. A
    // cell still Null starts from 0: 10.00 plus 0.126 is stored as 10.13.
    t.escrever(linha, campo, Arredonda(2, t.realOuZero(linha, campo) + valor));
    anotar(t, linha, campo, [&] {
        Origem o = std::move(antes);
        o.calculo =
            "Soma das parcelas do razão, cada uma na unidade do relatório arredondada a centavos "
            "antes de somar";
        o.arredondaCadaParcela = true;
        // A null r means the request found no ledger row. valor is added to the cell either way,
        // but the request is then kept as a search and not as a part.
        if (r)
            o.parcelas.push_back(parcela(pedido, *r, sinal));
        else if (!pedido.filtro.vazio())
            o.buscas.push_back(pedido);
        return o;
    });
}

void somarTermo(TabelaLinhas& t, std::size_t linha, std::string_view campo, double valor,
                Termo termo) {
    // Same order as in somarParcela: copy the origin, write the value, store the longer origin.
    // The description is replaced at each call, while the terms accumulate.
    Origem antes = t.registraOrigens() ? origemDe(t, linha, campo) : Origem{};
    t.escrever(linha, campo, Arredonda(2, t.realOuZero(linha, campo) + valor));
    anotar(t, linha, campo, [&] {
        Origem o = std::move(antes);
        o.calculo = "Soma dos valores abaixo, arredondada a centavos a cada soma";
        o.termos.push_back(std::move(termo));
        return o;
    });
}

std::shared_ptr<const Origem> comTermosNomeados(std::shared_ptr<const Origem> origem,
                                                const TabelaLinhas& propria,
                                                const std::string& quadro,
                                                const std::string& tabela) {
    // Without a pending position there is nothing to name, so the same pointer goes back and no
    // copy is made. This also covers a null origin.
    if (!origem || std::none_of(origem->termos.begin(), origem->termos.end(),
                                [](const Termo& t) { return t.posicao.has_value(); }))
        return origem;
    // The recorded origin is const and may have other holders, so the names go into a copy.
    auto copia = std::make_shared<Origem>(*origem);
    for (auto& t : copia->termos)
        if (t.posicao) {
            t.quadro = quadro;
            t.tabela = tabela;
            t.linha = chaveDaLinha(propria, *t.posicao);
            // A position has meaning only inside its own table. Clearing it once the key is
            // written also makes a second call return the origin unchanged.
            t.posicao.reset();
        }
    return copia;
}

// The sign is stored beside the ledger value, not multiplied into it.
Parcela parcela(const PedidoRazao& pedido, const LinhaRazao& linha, int sinal) {
    return {pedido, linha.grupos, sinal, linha.valor, linha.lancamentos};
}

Termo termo(const TabelaLinhas& t, std::size_t pos, std::string_view campo, std::string quadro,
            std::string tabela, bool semArredondar) {
    Termo r;
    // Must be decided before the moves below, which take the contents of both strings. Leaving
    // both empty is how a caller says that the term is in the table being filled.
    const bool propria = quadro.empty() && tabela.empty();
    r.quadro = std::move(quadro);
    r.tabela = std::move(tabela);
    // The table being filled may still grow: its row is named when the origin is asked for.
    if (propria)
        r.posicao = pos;
    else
        r.linha = chaveDaLinha(t, pos);
    // Takes the name from the field list, so the term carries the table's own spelling and not the
    // caller's.
    r.campo = t.campos()[static_cast<std::size_t>(t.campo(campo))].nome;
    r.valor = t.valor(pos, campo);
    r.semArredondar = semArredondar;
    return r;
}

std::vector<Termo> termos(const TabelaLinhas& t, const Predicado& p, std::string_view campo,
                          std::string quadro, std::string tabela) {
    std::vector<Termo> r;
    // quadro and tabela are copied for each row, not moved, because the next row needs them again.
    for (std::size_t pos : t.filtrar(p)) r.push_back(termo(t, pos, campo, quadro, tabela));
    return r;
}

namespace {

// Adds fields one at a time until the key matches a single row, then removes what proved
// unnecessary. Suppose A is the index field and B and C follow. If A=1,B=7 still matches two rows
// and C=2 separates them, B is dropped when A=1,C=2 is already unique, and the key is A=1,C=2.
std::string chaveNova(const TabelaLinhas& t, std::size_t pos) {
    std::vector<Item> itens;
    const auto campos = camposDeChave(t);
    // Fields with a value first; the key grows until it names this row alone.
    for (bool comNulos : {false, true})
        for (int c : campos) {
            const Valor& v = t.valor(pos, c);
            const bool nulo = std::holds_alternative<std::monostate>(v);
            // The first pass takes fields with a value and the second the Null ones, so an empty
            // item enters the key after the filled fields have failed to single out the row.
            if (nulo != comNulos) continue;
            // textoDe has no written form for a real number, so such a field could not be matched
            // when the key is read back.
            if (std::holds_alternative<double>(v)) continue;
            itens.push_back({c, textoDe(v)});
            const auto achadas = casam(t, itens);
            // A row in the browse order agrees with its own values, so a single match can only be
            // this row.
            if (achadas.size() == 1) {
                // Drop the fields the key does not need; the index fields stay, as the table
                // is read by them, and so does the last one tried.
                for (std::size_t i = 0; i + 1 < itens.size();) {
                    if (doIndice(t, itens[i].campo)) {
                        ++i;
                        continue;
                    }
                    // The removal is tried on a copy and kept if the match is still unique. i then
                    // stays where it is, because the next item has moved into that place.
                    auto sem = itens;
                    sem.erase(sem.begin() + static_cast<std::ptrdiff_t>(i));
                    if (casam(t, sem).size() == 1)
                        itens = std::move(sem);
                    else
                        ++i;
                }
                return escrever(t, itens);
            }
        }
    // Rows equal in all the fields tried cannot be separated by value. Their position is used
    // instead, and it holds only as long as the browse order does.
    return "#" + std::to_string(posicaoNaOrdem(t, pos) + 1);
}

}  // namespace

// The key is worked out once per row and then kept by the table, because chaveNova scans the rows
// again for each field it tries. Asking for a key while rows are still being added would fix one
// that may stop being unique, hence the delayed naming in termo.
std::string chaveDaLinha(const TabelaLinhas& t, std::size_t pos) {
    if (const std::string* guardada = t.chaveGuardada(pos)) return *guardada;
    std::string r = chaveNova(t, pos);
    t.guardarChave(pos, r);
    return r;
}

namespace {

// The row at position "#n" (from 1) of `t`'s browse order.
std::size_t naPosicao(const TabelaLinhas& t, const std::string& c) {
    std::size_t n = 0;
    const auto [fim, e] = std::from_chars(c.data() + 1, c.data() + c.size(), n);
    const auto ordem = t.ordem();
    // Everything after the # must be digits and lie within the table. With 3 rows, #3 is accepted,
    // while #0, #4 and #2x throw.
    if (c.size() < 2 || c.front() != '#' || e != std::errc() || fim != c.data() + c.size() ||
        n < 1 || n > ordem.size())
        throw ChaveInvalida("A tabela " + t.nome() + " tem " + std::to_string(ordem.size()) +
                            " linhas: a posição \"" + c + "\" vai de #1 a #" +
                            std::to_string(ordem.size()) + ".");
    // This is a place in the browse order, not a row index: callers must pass it through ordem()
    // to reach the row.
    return n - 1;
}

[[noreturn]] void nenhumaLinha(const TabelaLinhas& t, const std::string& c,
                               const std::vector<Item>& itens) {
    // The rows that agree with the longest start of the key are the likely ones.
    std::vector<std::size_t> proximas = t.ordem();
    // For A=1,B=2,C=9 it tries A=1,B=2 and then A=1. With a single item the loop does not run and
    // the whole table is offered. The count must be at least 1, or the unsigned subtraction would
    // wrap; lerChave ensures it.
    for (std::size_t k = itens.size() - 1; k >= 1; --k) {
        const auto parte = casam(t, std::vector<Item>(itens.begin(), itens.begin() + k));
        if (!parte.empty()) {
            proximas = parte;
            break;
        }
    }
    throw ChaveInvalida("Nenhuma linha da tabela " + t.nome() + " tem " + c +
                        ". Linhas candidatas:" + candidatas(t, proximas));
}

}  // namespace

// Resolves a key or a #n position to one row index. A key that fits several rows is refused with
// the candidates listed, not settled by taking the first, so an explanation cannot silently be
// about another row.
std::size_t localizarLinha(const TabelaLinhas& t, std::string_view chave) {
    const std::string c = base::aparado(std::string(chave));
    if (!c.empty() && c.front() == '#') return t.ordem()[naPosicao(t, c)];
    const auto itens = lerChave(t, c);
    const auto achadas = casam(t, itens);
    if (achadas.size() == 1) return achadas.front();
    // nenhumaLinha does not return, so the throw below deals with two matches or more.
    if (achadas.empty()) nenhumaLinha(t, c, itens);
    throw ChaveInvalida("A chave " + c + " serve a " + std::to_string(achadas.size()) +
                        " linhas da tabela " + t.nome() +
                        "; escolha uma pela chave que a distingue:" + candidatas(t, achadas));
}

// Accepts "*" for the whole table, #n, a range #a-#b, or a key that may match several rows. Unlike
// localizarLinha, several matches are a normal answer here, but no match still throws.
std::vector<std::size_t> localizarLinhas(const TabelaLinhas& t, std::string_view chave) {
    const std::string c = base::aparado(std::string(chave));
    const auto ordem = t.ordem();
    if (c == "*") {
        if (ordem.empty()) throw ChaveInvalida("A tabela " + t.nome() + " não tem linhas.");
        return ordem;
    }
    if (!c.empty() && c.front() == '#') {
        // The dash is looked for only in a text starting with #, so a negative number in a
        // CAMPO=valor key is not taken for a range.
        const auto traco = c.find('-');
        if (traco == std::string::npos) return {ordem[naPosicao(t, c)]};
        // Both ends go through naPosicao, so each needs its own #: "#2-#4" is read, "#2-4" is
        // refused.
        const std::size_t de = naPosicao(t, base::aparado(c.substr(0, traco))),
                          ate = naPosicao(t, base::aparado(c.substr(traco + 1)));
        if (ate < de)
            throw ChaveInvalida("As posições \"" + c + "\" vão de trás para a frente: escreva #" +
                                std::to_string(ate + 1) + "-#" + std::to_string(de + 1) + ".");
        // The last position is included, hence the + 1. With the browse order {5, 3, 8, 1},
        // "#2-#3" returns rows 3 and 8.
        return {ordem.begin() + static_cast<std::ptrdiff_t>(de),
                ordem.begin() + static_cast<std::ptrdiff_t>(ate + 1)};
    }
    const auto itens = lerChave(t, c);
    auto achadas = casam(t, itens);
    if (achadas.empty()) nenhumaLinha(t, c, itens);
    return achadas;
}

// ---------------------------------------------------------------------- QuadroExplicado

QuadroExplicado::QuadroExplicado(db::Conexao& conexao, const CalculoQuadro& quadro,
                                 const Periodo& periodo,
                                 const ContextoImpressao::FabricaRazao& fabrica,
                                 const std::string& tipoQ2, std::vector<CalculoQuadro> alcance)
    : alcance_(std::move(alcance)) {
    // Uses the member alcance_, because the parameter was already moved into it.
    conferirEPreparar(conexao, quadro, alcance_, periodo);
    ctx_ = std::make_unique<ContextoImpressao>(conexao, periodo, fabrica);
    ctx_->definirTIPOQ2(tipoQ2);
    // Must precede the calculation: anotar discards what is noted on a table that does not record,
    // and the origins could not be recovered afterwards.
    ctx_->registrarOrigens();
    calculado_ = calcularNoContexto(quadro, *ctx_);
}

QuadroExplicado::~QuadroExplicado() = default;

// Looks first at the quadro calculated by the constructor, then at those already calculated, and
// only then calculates one from the scope. Sharing the context makes the later ones record origins
// as well.
const QuadroCalculado& QuadroExplicado::quadro(std::string_view numero) {
    if (numero == calculado_.numero) return calculado_;
    if (auto it = outros_.find(numero); it != outros_.end()) return it->second;
    std::vector<std::string> numeros{calculado_.numero};
    for (const auto& q : alcance_) {
        // A quadro that is in the scope but not available is treated like one outside it: it is
        // neither calculated nor named in the message.
        if (q.numero == numero && q.disponivel())
            return outros_.emplace(q.numero, calcularNoContexto(q, *ctx_)).first->second;
        if (q.disponivel() && q.numero != calculado_.numero) numeros.push_back(q.numero);
    }
    throw ChaveInvalida("O Quadro " + std::string(numero) +
                        " não é alcançado desta explicação; Quadros: " + enumerar(numeros, "e") +
                        ".");
}

OrigemDeValor QuadroExplicado::origemEm(std::string_view numero, std::string_view tabela,
                                        std::string_view linha, std::string_view campo) {
    return origemNoQuadro(quadro(numero), tabela, linha, campo);
}

namespace {

// Serves as the identity of a figure when arvore looks for cycles, so it joins the four parts that
// locate one cell.
std::string enderecoDe(const OrigemDeValor& o) {
    return o.quadro + "|" + o.tabela + "|" + o.linha + "|" + o.campo;
}

}  // namespace

ArvoreDeOrigem QuadroExplicado::arvore(std::string_view numero, std::string_view tabela,
                                       std::string_view linha, std::string_view campo) {
    return arvore(origemEm(numero, tabela, linha, campo));
}

ArvoreDeOrigem QuadroExplicado::arvore(OrigemDeValor figura) {
    // Holds the addresses from the root down to the figure being expanded. It is a path, not a
    // list of everything visited: a figure used by two branches is expanded in both, while one
    // that leads back to itself is cut.
    std::vector<std::string> caminho;
    std::function<ArvoreDeOrigem(OrigemDeValor)> descer = [&](OrigemDeValor o) {
        ArvoreDeOrigem a;
        caminho.push_back(enderecoDe(o));
        for (const auto& t : o.origem.termos) {
            OrigemDeValor dele = origemEm(t.quadro, t.tabela, t.linha, t.campo);
            if (std::find(caminho.begin(), caminho.end(), enderecoDe(dele)) != caminho.end()) {
                // The repeated figure stays in the tree as a leaf, so the reader sees where the
                // cycle closes.
                a.termos.push_back({std::move(dele), {}, {}});
                continue;
            }
            a.termos.push_back(descer(std::move(dele)));
        }
        // Removed on the way out so that a sibling branch may pass through the same figure.
        caminho.pop_back();
        // Moved last, since the loop above is still reading the terms held in o.
        a.figura = std::move(o);
        return a;
    };
    ArvoreDeOrigem raiz = descer(std::move(figura));
    // Every part of the tree in one read.
    std::vector<ArvoreDeOrigem*> nos;
    std::vector<Parcela> partes;
    // The pointers are taken after the tree is complete. During the descent, growing the vectors
    // of terms could move the nodes and leave the pointers dangling.
    std::function<void(ArvoreDeOrigem&)> juntar = [&](ArvoreDeOrigem& a) {
        nos.push_back(&a);
        partes.insert(partes.end(), a.figura.origem.parcelas.begin(),
                      a.figura.origem.parcelas.end());
        for (auto& t : a.termos) juntar(t);
    };
    juntar(raiz);
    auto lidos = lancamentos(partes);
    std::size_t k = 0;
    // The lists are handed out in the order the parts were collected, with k running across nodes.
    // If three nodes have 2, 0 and 1 parts, the first takes lists 0 and 1, the second none and the
    // third list 2. Changing either walk alone would attach entries to the wrong figure.
    for (ArvoreDeOrigem* a : nos)
        for (std::size_t i = 0; i < a->figura.origem.parcelas.size(); ++i)
            a->lancamentos.push_back(std::move(lidos.at(k++)));
    return raiz;
}

const TabelaLinhas& QuadroExplicado::tabela(std::string_view nome) const {
    return tabelaDoQuadro(calculado_, nome);
}

const TabelaLinhas& tabelaDoQuadro(const QuadroCalculado& calculado_, std::string_view nome) {
    std::vector<std::string> nomes;
    // The tables in tabelas are searched before those in internas, so a name present in both finds
    // the first kind. Names seen on the way are kept for the error message.
    for (const auto* lista : {&calculado_.tabelas, &calculado_.internas})
        for (const auto& t : *lista) {
            if (base::semBrancosFinais(t.nome()) == nome) return t;
            nomes.push_back(t.nome());
        }
    throw ChaveInvalida("O Quadro " + calculado_.numero + " não tem a tabela \"" +
                        std::string(nome) + "\"; tabelas: " + enumerar(nomes, "e") + ".");
}

OrigemDeValor QuadroExplicado::origem(std::string_view tabela, std::string_view linha,
                                      std::string_view campo) const {
    return origemNoQuadro(calculado_, tabela, linha, campo);
}

OrigemDeValor QuadroExplicado::origem(std::string_view tabela, std::size_t posicao,
                                      std::string_view campo) const {
    return origemNoQuadro(calculado_, tabela, posicao, campo);
}

namespace {

// Field `campo` of `t` as the table spells it, when it holds figures (amounts: an integer field
// is a key). Throws ChaveInvalida listing the fields of figures.
std::string campoDeValor(const TabelaLinhas& t, std::string_view campo) {
    std::vector<std::string> numericos;
    // A field named VALOR is accepted whatever its type; the others must be real numbers.
    for (const auto& c : t.campos())
        if (c.tipo == TipoCampo::Real || c.nome == "VALOR") numericos.push_back(c.nome);
    const bool existe = t.temCampo(campo);
    // The list is searched by exact name, so the table's own spelling is fetched first. The
    // existence test comes before campo is looked up.
    const std::string nome =
        existe ? t.campos()[static_cast<std::size_t>(t.campo(campo))].nome : std::string();
    if (!existe || std::find(numericos.begin(), numericos.end(), nome) == numericos.end())
        throw ChaveInvalida("A tabela " + t.nome() +
                            (existe ? " não tem valores no campo \"" : " não tem o campo \"") +
                            std::string(campo) +
                            "\"; campos de valor: " + enumerar(numericos, "e") + ".");
    return nome;
}

}  // namespace

OrigemDeValor origemNoQuadro(const QuadroCalculado& calculado_, std::string_view tabela,
                             std::size_t posicao, std::string_view campo) {
    const TabelaLinhas& t = tabelaDoQuadro(calculado_, tabela);
    // posicao is an index into the table, not a place in the browse order.
    if (posicao >= t.tamanho())
        throw ChaveInvalida("A tabela " + t.nome() + " não tem a linha " + std::to_string(posicao) +
                            ".");
    OrigemDeValor r;
    r.quadro = calculado_.numero;
    r.tabela = t.nome();
    r.linha = chaveDaLinha(t, posicao);
    r.campo = campoDeValor(t, campo);
    r.valor = t.valor(posicao, campo);
    r.origem = origemDe(t, posicao, campo);
    // Tested on the stored pointer, because origemDe returns an empty Origem both for a missing
    // record and for one without content.
    r.registrada = t.origemDe(posicao, t.campo(campo)) != nullptr;
    if (!r.registrada)
        r.origem.calculo = "A origem deste valor ainda não é registrada nesta versão.";
    // Terms without quadro and tabela belong to this same table, and termo left them a position.
    // They are named here, now that the table is filled, on the copy in r and not on the stored
    // origin.
    for (auto& termo : r.origem.termos)
        if (termo.quadro.empty() && termo.tabela.empty()) {
            termo.quadro = r.quadro;
            termo.tabela = r.tabela;
            if (termo.posicao) termo.linha = chaveDaLinha(t, *termo.posicao);
        }
    return r;
}

OrigemDeValor origemNoQuadro(const QuadroCalculado& q, std::string_view tabela,
                             std::string_view linha, std::string_view campo) {
    // This name stands for the values printed outside the tables. They have no rows, so a
    // non-blank linha is refused instead of ignored.
    if (tabela == kTabelaDosValores) {
        if (!base::aparado(linha).empty())
            throw ChaveInvalida(
                "Os valores impressos fora das tabelas não têm linhas: pergunte "
                "pelo nome do valor no campo, sem linha.");
        return origemDoValorNomeado(q, campo);
    }
    return origemNoQuadro(q, tabela, localizarLinha(tabelaDoQuadro(q, tabela), linha), campo);
}

// Explains a total over chosen rows that the quadro itself need not hold. No rows at all gives a
// total of 0 with no terms.
OrigemDeValor origemDaSoma(const QuadroCalculado& q, std::string_view tabela,
                           const std::vector<std::size_t>& posicoes, std::string_view campo) {
    const TabelaLinhas& t = tabelaDoQuadro(q, tabela);
    OrigemDeValor o;
    o.quadro = q.numero;
    o.tabela = t.nome();
    o.campo = campoDeValor(t, campo);
    double total = 0;
    for (std::size_t pos : posicoes) {
        // Passing the quadro and table makes termo write the row key at once, so no position is
        // left to be resolved later.
        Termo parte = termo(t, pos, o.campo, q.numero, t.nome());
        parte.operacao = "+";
        // A Null cell adds nothing to the total but stays among the terms, so 1.10, Null and 2.25
        // give 3.35 over three rows.
        if (const double* d = std::get_if<double>(&parte.valor)) total += *d;
        o.origem.termos.push_back(std::move(parte));
    }
    o.valor = Arredonda(2, total);
    o.origem.calculo = "Soma do campo " + o.campo + " de " + std::to_string(posicoes.size()) +
                       (posicoes.size() == 1 ? " linha" : " linhas") +
                       " da tabela, cada uma como o Quadro a arredonda.";
    return o;
}

OrigemDeValor origemDoValorNomeado(const QuadroCalculado& q, std::string_view nome) {
    std::vector<std::string> nomes;
    // The names passed over are collected as the search goes, so a failed search can list them,
    // and an empty list gets a message of its own.
    for (const auto& v : q.valores) {
        if (v.nome == nome) {
            OrigemDeValor r;
            r.quadro = q.numero;
            r.tabela = std::string(kTabelaDosValores);
            r.campo = v.nome;
            r.valor = v.valor;
            r.registrada = v.origem != nullptr;
            if (v.origem)
                r.origem = *v.origem;
            else
                r.origem.calculo = "A origem deste valor ainda não é registrada nesta versão.";
            return r;
        }
        nomes.push_back(v.nome);
    }
    if (nomes.empty())
        throw ChaveInvalida("O Quadro " + q.numero + " não imprime valores fora das tabelas.");
    throw ChaveInvalida("O Quadro " + q.numero + " não imprime o valor \"" + std::string(nome) +
                        "\" fora das tabelas; valores: " + enumerar(nomes, "e") + ".");
}

std::vector<LancamentoRazao> QuadroExplicado::lancamentos(const Parcela& p) {
    // Relies on one list coming back per part, so front() exists for the single part sent.
    return std::move(lancamentos(std::vector<Parcela>{p}).front());
}

std::vector<std::vector<LancamentoRazao>> QuadroExplicado::lancamentos(
    const std::vector<Parcela>& partes) {
    std::vector<ParteDoRazao> r;
    // Each entry points at a request inside partes, so r must not outlive this call. The order of
    // partes is kept, and arvore depends on it to hand out the answers.
    for (const auto& p : partes) r.push_back({&p.pedido, p.grupo});
    return ctx_->razao().lancamentos(r);
}

// Gives code outside this unit the same quoting that lerChave undoes, for building a CAMPO=valor
// key by hand.
std::string valorDeChave(const std::string& valor) {
    return entreAspas(valor);
}

}  // namespace ensino::framework
