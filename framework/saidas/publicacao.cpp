#include "framework/saidas/publicacao.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <system_error>

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/temporarios.h"
#include "base/texto.h"
#include "diagnostics/mensagens.h"
#include "framework/impressao/interacao.h"
#include "report/render.h"
#include "shell/chaves.h"
#include "shell/cifra.h"
#include "shell/sessao.h"

namespace ensino::framework {

namespace fs = std::filesystem;
using diagnostics::CampoLog;
using diagnostics::RegistroLog;
using diagnostics::TipoAtualizacao;
using diagnostics::TipoCampoLog;
using diagnostics::ValorLog;

namespace {

constexpr const char* kTabela = "TAB_TRANSP_WEB";
constexpr int kTentativas = 5;  // lock conflicts with another publisher before giving up

std::string maiusculas(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A folder only this user can open, removed with what it holds on every path out (a signal
// included). Its name carries the process number, so that one left by a killed process is
// recognised and removed by the next publication of the same user.
class PastaPrivada {
  public:
    PastaPrivada() : pasta_(criar()) {}
    const fs::path& caminho() const { return pasta_->caminho(); }

  private:
    static constexpr const char* kPrefixoPasta = "ensino-pdf-";

    static std::unique_ptr<base::PastaDoProcesso> criar() {
        const fs::path temporarios = base::pastaTemporaria();
        base::removerPastasAbandonadas(temporarios, kPrefixoPasta);
        try {
            return std::make_unique<base::PastaDoProcesso>(temporarios, kPrefixoPasta);
        } catch (const std::system_error&) {
            throw base::ErroUsuario("Não foi possível criar uma pasta temporária para o PDF.");
        }
    }

    std::unique_ptr<base::PastaDoProcesso> pasta_;
};

// A file name made of the report code, without characters a file system may refuse.
std::string nomeArquivoPdf(const std::string& codigoRel) {
    std::string n;
    for (char c : codigoRel)
        n += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
              c == ' ')
                 ? c
                 : '_';
    if (n.empty()) n = "RELATORIO";
    return n + ".PDF";
}

db::Bytes lerArquivo(const fs::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    db::Bytes b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw base::ErroUsuario("Não foi possível ler o arquivo " + arquivo.string());
    return b;
}

TipoCampoLog tipoColuna(const std::string& nome) {
    if (nome == "PDF") return TipoCampoLog::Blob;
    if (nome == "PK_TAB_TRANSP_WEB" || nome == "DB" || nome == "CODIGO")
        return TipoCampoLog::Inteiro;
    return TipoCampoLog::Texto;
}

// One column of the portal row as the change sees it.
struct Coluna {
    std::string nome;
    std::optional<ValorLog> antigo;  // nullopt: a new row
    std::optional<ValorLog> novo;    // nullopt: not written
};

ValorLog valorDe(const std::optional<std::string>& t) {
    return t ? ValorLog{*t} : ValorLog{diagnostics::NuloLog{}};
}

bool iguais(const std::optional<ValorLog>& a, const ValorLog& b) {
    if (!a) return false;
    if (std::holds_alternative<diagnostics::NuloLog>(*a))
        return std::holds_alternative<diagnostics::NuloLog>(b);
    return *a == b;
}

// A confirmation whose answer never came: the change may be stored or not.
constexpr const char* kConfirmacaoIncerta =
    "A ligação com o servidor caiu enquanto a publicação era confirmada: não é possível saber se "
    "o Portal da Transparência a recebeu. Confira a tabela do portal ou publique de novo (a nova "
    "publicação substitui a do mesmo relatório e período).";

// What the database refused: message through the message routine, generator repair after a
// duplicate number. The engine's text is followed by what it means where that is known: a row
// held by another program is "in use", not a lost connection.
void erroAplicacao(db::Conexao& conexao, Interacao& interacao, const db::ErroBanco& erro) {
    const std::string causa = erro.conflitoDeBloqueio()
                                  ? diagnostics::mensagemDe(std::make_exception_ptr(erro)).texto
                                  : erro.causa();
    interacao.mensagem("Atenção: O seguinte erro ocorreu: \r\r" + std::string(erro.what()) +
                           (causa.empty() ? "" : "\r\r" + causa) + "\r\rOperação Cancelada !!!",
                       "Atenção", Icone::Aviso);
    if (maiusculas(erro.what()).find("UNIQUE KEY") != std::string::npos) {
        corrigirGeradorPortal(conexao);
        interacao.mensagem(kAvisoGerador, "Atenção", Icone::Aviso);
    }
}

// On a multi-entity database every portal row belongs to one entity database (`DB`); without
// the session's number a row would be stored for none and a later publication with it would
// add a second row for the same period.
bool entidadeConhecida(ContextoPublicacao& ctx, Interacao& interacao) {
    if (!ctx.cadcli->EstruturaDB() || ctx.cadcli->DB() >= 0) return true;
    interacao.mensagem(kSemNumeroDoBanco, "Atenção", Icone::Aviso);
    return false;
}

// The columns a portal row is found by, its title and the report itself.
constexpr const char* kColunasPortal[] = {"EXERCICIO", "ENTIDADE",  "GRUPO",
                                          "SUBGRUPO",  "RELATORIO", "CODIGOREL",
                                          "ITEM",      "PERIODO",   "PDF"};

// A portal table of an older structure would take a row the portal cannot show (without PDF,
// a row without the report): refused before anything is asked or stored.
bool tabelaPortalCompleta(ContextoPublicacao& ctx, Interacao& interacao) {
    std::vector<std::string> existentes;
    {
        auto t = ctx.conexao->iniciar();
        db::Comando c(t,
                      "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                      "WHERE RDB$RELATION_NAME = ?");
        c.parametro(0, std::string(kTabela));
        c.executar();
        while (c.proxima()) existentes.push_back(maiusculas(c.texto(0).value_or("")));
        t.commit();
    }
    std::vector<std::string> faltam;
    for (const char* nome : kColunasPortal)
        if (std::find(existentes.begin(), existentes.end(), nome) == existentes.end())
            faltam.emplace_back(nome);
    if (faltam.empty()) return true;
    std::string texto;
    if (existentes.empty()) {
        texto = std::string("A tabela ") + kTabela +
                " do Portal da Transparência não existe neste banco de dados.";
    } else {
        std::string lista;
        for (size_t n = 0; n < faltam.size(); ++n)
            lista += (n == 0 ? "" : (n + 1 == faltam.size() ? " e " : ", ")) + faltam[n];
        texto = std::string("A tabela ") + kTabela + " do Portal da Transparência não tem " +
                (faltam.size() == 1 ? "a coluna " : "as colunas ") + lista +
                ": atualize a estrutura do banco de dados pelo Módulo Principal (Utilitários - "
                "Atualização da Base de Dados).";
    }
    interacao.mensagem(texto + " Nada foi publicado.", "Atenção", Icone::Aviso);
    return false;
}

struct Chave {
    std::string exercicio, entidade, grupo, subgrupo, codigoRel, periodo, titulo, item;
};

// The change itself, in the caller's transaction. Returns the kind of change and the record
// for the audit log.
std::pair<TipoAtualizacao, RegistroLog> aplicar(db::Transacao& t, ContextoPublicacao& ctx,
                                                const Chave& k, const db::Bytes& pdf) {
    const std::string filtroWhere = ctx.cadcli->FiltraDB("", "WHERE");
    const std::string filtroAnd = ctx.cadcli->FiltraDB("", "AND");

    // Publishers of this client wait here for each other: without it two of them could both
    // find no row and both add one.
    {
        db::Comando trava(t, "SELECT MEXER FROM CADCLI " + filtroWhere + " WITH LOCK");
        trava.executar();
        while (trava.proxima()) {
        }
    }

    // The row of the same period first; otherwise one without a period, taken over.
    db::Comando sel(t,
                    "SELECT RDB$DB_KEY AS CHAVE_LINHA_, T.* FROM TAB_TRANSP_WEB T "
                    "WHERE T.EXERCICIO = ? AND T.ENTIDADE = ? AND T.GRUPO = ? AND T.SUBGRUPO = ? "
                    "AND T.CODIGOREL = ? AND (T.PERIODO = ? OR T.PERIODO IS NULL) " +
                        filtroAnd + " ORDER BY CASE WHEN T.PERIODO IS NULL THEN 1 ELSE 0 END");
    sel.parametros({k.exercicio, k.entidade, k.grupo, k.subgrupo, k.codigoRel, k.periodo});
    sel.executar();

    std::vector<Coluna> colunas;
    for (int i = 1; i < sel.colunas(); ++i)
        colunas.push_back({maiusculas(sel.nomeColuna(i)), {}, {}});
    auto coluna = [&](const std::string& nome) -> Coluna* {
        for (auto& c : colunas)
            if (c.nome == nome) return &c;
        return nullptr;
    };

    const bool achou = sel.proxima();
    std::string chaveLinha;
    std::vector<int64_t> chavesExistentes;
    if (achou) {
        chaveLinha = sel.texto(0).value_or("");
        for (int i = 1; i < sel.colunas(); ++i) {
            Coluna& c = colunas[static_cast<size_t>(i - 1)];
            if (c.nome == "PDF") {
                c.antigo = ValorLog{db::Bytes{}};  // binary: never written to the log
            } else if (tipoColuna(c.nome) == TipoCampoLog::Inteiro) {
                auto v = sel.inteiro(i);
                c.antigo = v ? ValorLog{*v} : ValorLog{diagnostics::NuloLog{}};
            } else {
                c.antigo = valorDe(sel.texto(i));
            }
        }
    }

    // The values written, as the original dataset did: the key fields, and item, period and
    // entity only when not empty.
    auto escrever = [&](const std::string& nome, ValorLog v) {
        if (Coluna* c = coluna(nome)) c->novo = std::move(v);
    };
    escrever("EXERCICIO", k.exercicio);
    escrever("GRUPO", k.grupo);
    escrever("SUBGRUPO", k.subgrupo);
    escrever("RELATORIO", k.titulo);
    escrever("CODIGOREL", k.codigoRel);
    if (!k.item.empty()) escrever("ITEM", k.item);
    if (!k.periodo.empty()) escrever("PERIODO", k.periodo);
    if (!k.entidade.empty()) escrever("ENTIDADE", k.entidade);
    escrever("PDF", pdf);

    auto parametro = [](const ValorLog& v) -> db::Parametro {
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        if (auto* i = std::get_if<int64_t>(&v)) return *i;
        if (auto* b = std::get_if<db::Bytes>(&v)) return db::BlobParam{*b, false};
        return db::Nulo{};
    };

    if (achou) {
        // A value written again unchanged is not a change.
        for (auto& c : colunas)
            if (c.novo && c.nome != "PDF" && iguais(c.antigo, *c.novo)) c.novo.reset();
        std::string sql = "UPDATE TAB_TRANSP_WEB SET ";
        std::vector<db::Parametro> p;
        for (const auto& c : colunas) {
            if (!c.novo) continue;
            if (!p.empty()) sql += ", ";
            sql += c.nome + " = ?";
            p.push_back(parametro(*c.novo));
        }
        sql += " WHERE RDB$DB_KEY = ?";
        p.emplace_back(chaveLinha);
        t.executar(sql, p);
        while (sel.proxima()) {
        }
    } else {
        // A new row: number 0 and a temporary negative key, which the database replaces; the
        // entity database number of the client record.
        if (coluna("CODIGO")) escrever("CODIGO", int64_t{0});
        if (coluna("DB")) escrever("DB", static_cast<int64_t>(ctx.cadcli->DB()));
        std::vector<std::string> nomes;
        for (const auto& c : colunas) nomes.push_back(c.nome);
        const auto campoPk = shell::campoChave(nomes);
        if (campoPk) {
            const int64_t temporaria =
                shell::chaveTemporaria(int64_t{-1}, [](int64_t) { return false; });
            escrever(*campoPk, temporaria);
        }
        std::string cols, marcas;
        std::vector<db::Parametro> p;
        for (const auto& c : colunas) {
            if (!c.novo) continue;
            if (!p.empty()) {
                cols += ", ";
                marcas += ", ";
            }
            cols += c.nome;
            marcas += "?";
            p.push_back(parametro(*c.novo));
        }
        std::string retorno;
        if (campoPk) retorno = *campoPk;
        if (coluna("CODIGO")) retorno += std::string(retorno.empty() ? "" : ", ") + "CODIGO";
        std::string sql = "INSERT INTO TAB_TRANSP_WEB (" + cols + ") VALUES (" + marcas + ")";
        if (!retorno.empty()) sql += " RETURNING " + retorno;
        db::Comando ins(t, sql);
        ins.parametros(p);
        ins.executar();
        // The key and number the database gave the row are what the audit entry records.
        if (!retorno.empty()) {
            int i = 0;
            if (campoPk) {
                if (auto v = ins.inteiro(i)) escrever(*campoPk, *v);
                ++i;
            }
            if (coluna("CODIGO"))
                if (auto v = ins.inteiro(i)) escrever("CODIGO", *v);
        }
    }

    RegistroLog registro;
    for (const auto& c : colunas)
        registro.push_back(CampoLog{c.nome, tipoColuna(c.nome), c.antigo, c.novo});
    return {achou ? TipoAtualizacao::Modificacao : TipoAtualizacao::Insercao, std::move(registro)};
}

// A failure that is no refusal of the database: shown, nothing stored.
ResultadoPublicacao outroErro(Interacao& interacao, const std::exception& erro) {
    interacao.mensagem(std::string("O seguinte erro ocorreu: ") + erro.what(), "Atenção",
                       Icone::Aviso);
    return ResultadoPublicacao::Erro;
}

// Stores every row in one transaction, with its audit entries: all of them or none.
ResultadoPublicacao gravar(ContextoPublicacao& ctx, Interacao& interacao,
                           const std::vector<std::pair<Chave, db::Bytes>>& linhas) {
    // The database's own logging (trigger) learns who changes the row before the change.
    if (ctx.log) ctx.log->logPorTriggers();
    // A row another program holds is waited for a bounded time, in all the attempts together:
    // a wait without end would hang the print, or be cut off as a lost connection.
    using Relogio = std::chrono::steady_clock;
    const auto limite =
        Relogio::now() + std::chrono::seconds(std::max(1, ctx.esperaBloqueioSegundos));
    for (int tentativa = 1;; ++tentativa) {
        const auto resta = std::chrono::ceil<std::chrono::seconds>(limite - Relogio::now());
        bool confirmando = false;
        try {
            auto t = ctx.conexao->iniciar(db::Isolamento::LeituraConfirmada,
                                          std::max<int>(1, static_cast<int>(resta.count())));
            for (const auto& [k, pdf] : linhas) {
                auto [tipo, registro] = aplicar(t, ctx, k, pdf);
                // The audit entry goes in the same transaction: a change that cannot be audited
                // is not made, and an entry never outlives a change that failed.
                if (ctx.log) ctx.log->logRegistro(t, ctx.usuario, "", kTabela, tipo, registro);
            }
            if (ctx.antesDeConfirmar) ctx.antesDeConfirmar();
            confirmando = true;
            t.commit();
            return ResultadoPublicacao::Publicado;
        } catch (const db::ErroBanco& erro) {
            // The confirmation went out and its answer never came: the server may have stored
            // it, so "nothing was published" would be a guess.
            if (confirmando && erro.falhaDeRede()) {
                interacao.mensagem(kConfirmacaoIncerta + std::string("\r\r") + erro.what(),
                                   "Atenção", Icone::Aviso);
                return ResultadoPublicacao::Incerto;
            }
            // Another publisher committed first: the change is worked out again on its row.
            if (erro.conflitoDeBloqueio() && tentativa < kTentativas && Relogio::now() < limite)
                continue;
            erroAplicacao(*ctx.conexao, interacao, erro);
            return ResultadoPublicacao::ErroAplicacao;
        }
    }
}

}  // namespace

bool PodePublicar(db::Conexao& conexao, shell::TCadCli& cadcli, std::string_view codigoUsuario,
                  std::string_view chaveCifra) {
    // Only what the database answers decides; a failure to ask (a lost connection, a missing
    // grant) is not a missing right and goes to the caller as the error it is.
    bool cliente = false;
    {
        auto t = conexao.iniciar();
        db::Comando c(t, "SELECT TRANSP_WEB FROM CADCLI " + cadcli.FiltraDB("", "WHERE"));
        c.executar();
        if (c.proxima()) cliente = base::aparado(c.texto(0).value_or("")) == "S";
        t.commit();
    }
    if (!cliente) return false;
    // Without the installation's cipher key no user of the table can be recognised.
    if (chaveCifra.empty()) return false;

    shell::TEvCriptografa cifra{std::string(chaveCifra)};
    const std::string codigo = shell::decodificarEspacos(std::string(codigoUsuario));
    const std::string cifrado = cifra.cifrar(db::utf8ParaWin1252(codigo));
    if (cifrado.size() > 255) return false;  // longer than any code the user table holds
    auto t = conexao.iniciar();
    // The enciphered code is bytes (it may hold an apostrophe or a NUL): it travels as
    // octets and is compared as the column's own text.
    db::Comando c(t,
                  "SELECT CODIGO, CAST(PERMISSAO AS VARCHAR(4000) CHARACTER SET OCTETS) "
                  "FROM SENHA WHERE CODIGO = CAST(CAST(? AS VARCHAR(255) CHARACTER SET "
                  "OCTETS) AS VARCHAR(255) CHARACTER SET WIN1252) " +
                      cadcli.FiltraDB("", "AND"));
    c.parametro(0, cifrado);
    c.executar();
    bool usuario = false;
    if (c.proxima()) {
        const std::string permissao = cifra.decifrar(c.texto(1).value_or(""));
        usuario = permissao.size() >= 20 && permissao[19] == 'S';
    }
    t.commit();
    return usuario;
}

void ExportaPDF(const report::Documento& relatorio, const fs::path& arquivo) {
    report::Documento doc = relatorio;
    doc.autor = kAutorPdf;
    doc.titulo = kTituloPdf;
    report::salvarPdf(doc, arquivo);
}

int64_t corrigirGeradorPortal(db::Conexao& conexao) {
    auto t = conexao.iniciar();
    db::Comando ga(t, "SELECT GEN_ID(GEN_TAB_TRANSP_WEB_ID, 0) AS VALOR FROM RDB$DATABASE");
    ga.executar();
    ga.proxima();
    const int64_t a = ga.inteiro(0).value_or(0);
    db::Comando gb(t, "SELECT MAX(CODIGO) AS VALOR FROM TAB_TRANSP_WEB");
    gb.executar();
    gb.proxima();
    const auto b = gb.inteiro(0);
    int64_t passo = 0;
    if (b && *b > a) {
        passo = *b - a;
        db::Comando g(t,
                      "SELECT GEN_ID(GEN_TAB_TRANSP_WEB_ID, CAST(? AS BIGINT)) FROM RDB$DATABASE");
        g.parametro(0, passo);
        g.executar();
        g.proxima();
    }
    t.commit();
    return passo;
}

ResultadoPublicacao PublicaPortal(ContextoPublicacao& ctx, Interacao& interacao,
                                  const std::string& exercicio, const std::string& entidade,
                                  const std::string& grupo, const std::string& item,
                                  const report::Documento* relatorio,
                                  const std::optional<fs::path>& arquivoPdf,
                                  const std::string& periodo, const std::string& titulo,
                                  const std::string& codigoRel, const std::string& subgrupo) {
    if (!entidadeConhecida(ctx, interacao) || !tabelaPortalCompleta(ctx, interacao))
        return ResultadoPublicacao::Erro;
    try {
        std::optional<PastaPrivada> temporaria;
        fs::path arquivo;
        if (arquivoPdf) {
            arquivo = *arquivoPdf;
        } else {
            if (relatorio == nullptr) return ResultadoPublicacao::SemArquivo;
            temporaria.emplace();
            arquivo = temporaria->caminho() / nomeArquivoPdf(codigoRel);
            ExportaPDF(*relatorio, arquivo);
        }
        std::error_code e;
        if (!fs::is_regular_file(arquivo, e)) return ResultadoPublicacao::SemArquivo;
        const Chave k{exercicio, entidade, grupo, subgrupo, codigoRel, periodo, titulo, item};
        return gravar(ctx, interacao, {{k, lerArquivo(arquivo)}});
    } catch (const base::AbortoSilencioso&) {
        throw;
    } catch (const std::exception& erro) {
        return outroErro(interacao, erro);
    }
}

ResultadoPublicacao SALVA_WEB(ContextoPublicacao& ctx, Interacao& interacao,
                              const std::string& Entidade, const std::string& SIGLA,
                              const std::string& Titulo, const std::string& PERIODO,
                              const report::Documento& ppreport, const std::string& PGRUPO,
                              const std::string& PSUBGRUPO, const std::string& ITEM) {
    if (!PodePublicar(*ctx.conexao, *ctx.cadcli, ctx.codigoUsuario, ctx.chaveCifra))
        return ResultadoPublicacao::NaoPermitido;
    if (!entidadeConhecida(ctx, interacao) || !tabelaPortalCompleta(ctx, interacao))
        return ResultadoPublicacao::Erro;
    if (!ctx.vPublicaPortal && !interacao.pergunta(kPerguntaPublicar, kTituloPublicar, false))
        return ResultadoPublicacao::NaoConfirmado;
    const std::string entidade = !Entidade.empty() ? Entidade : ctx.cadcli->Empresa();
    return PublicaPortal(ctx, interacao, ctx.cadcli->Exercicio, entidade, PGRUPO, ITEM, &ppreport,
                         std::nullopt, PERIODO, Titulo, SIGLA, PSUBGRUPO);
}

ResultadoPublicacao publicarPedido(ContextoPublicacao& ctx, Interacao& interacao,
                                   const PedidoPublicacao& pedido) {
    if (pedido.documento == nullptr) return ResultadoPublicacao::SemArquivo;
    return SALVA_WEB(ctx, interacao, pedido.entidade, pedido.sigla, pedido.titulo, pedido.periodo,
                     *pedido.documento, pedido.grupo, pedido.subgrupo, pedido.item);
}

ResultadoPublicacao publicarJuntos(ContextoPublicacao& ctx, Interacao& interacao,
                                   const std::vector<PedidoPublicacao>& pedidos) {
    if (!PodePublicar(*ctx.conexao, *ctx.cadcli, ctx.codigoUsuario, ctx.chaveCifra))
        return ResultadoPublicacao::NaoPermitido;
    if (!entidadeConhecida(ctx, interacao) || !tabelaPortalCompleta(ctx, interacao))
        return ResultadoPublicacao::Erro;
    try {
        PastaPrivada temporaria;
        std::vector<std::pair<Chave, db::Bytes>> linhas;
        for (const auto& p : pedidos) {
            if (p.documento == nullptr) return ResultadoPublicacao::SemArquivo;
            const fs::path arquivo =
                temporaria.caminho() / (std::to_string(linhas.size()) + nomeArquivoPdf(p.sigla));
            ExportaPDF(*p.documento, arquivo);
            const std::string entidade = !p.entidade.empty() ? p.entidade : ctx.cadcli->Empresa();
            linhas.push_back({Chave{ctx.cadcli->Exercicio, entidade, p.grupo, p.subgrupo, p.sigla,
                                    p.periodo, p.titulo, p.item},
                              lerArquivo(arquivo)});
        }
        return gravar(ctx, interacao, linhas);
    } catch (const base::AbortoSilencioso&) {
        throw;
    } catch (const std::exception& erro) {
        return outroErro(interacao, erro);
    }
}

}  // namespace ensino::framework
