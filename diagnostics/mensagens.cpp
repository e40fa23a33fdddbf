/*
 * Turns a caught exception into a message for the user and, when the connection failed, drives one
 * attempt to reopen it. mensagemDe picks a path by exception type; the database chain tests text
 * patterns first and Firebird's codes after them, while the generic chain knows a few patterns and
 * otherwise shows the raw text. Both build their result through small helpers that cut names out
 * of the engine's wording. The flags in the resulting Mensagem then steer reportarCom: message,
 * parameter box, reconnection, and the message of a failed reconnection. Tests run in a fixed
 * order and the first match wins, so moving one can change what the user reads.
 */
#include "diagnostics/mensagens.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "base/texto.h"
#include "shell/configuracao.h"
#include "shell/dados.h"

namespace ensino::diagnostics {

namespace {

const std::string Q = "\"";   // the quote inside messages
const std::string BR = "\r";  // a line break inside messages
const std::string kMascara = "***********";

// Built at start-up from Q, so it must stay below Q: objects of one source file are initialised in
// the order they are written, and a string used before its turn is not yet constructed.
const std::string kComo = "Como: " + Q + "Módulo Principal" + Q + "- Menu " + Q + "Utilitarios" +
                          Q + "-" + Q + "Atualização da Base de Dados" + Q + " !!!";
const std::string kAtualize = "Atualize a estrutura dos arquivos!!!";
const std::string kCasoAtualizacao = "Caso a atualização não resolver o problema, atualize a ";
const std::string kFalhaConexao = "FALHA DE CONEXÃO. TENTE NOVAMENTE!!";
const std::string kErroEstrutura = "ERRO DE ESTRUTURA";

// Works byte by byte and keeps the length, so a position found in the upper-case copy is also
// valid in the original text. linhaSeguinte and cadeiaGenerica depend on that when they search one
// string and cut from the other.
std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contem(const std::string& M, std::string_view p) {
    return M.find(p) != std::string::npos;
}

// The text after the first `marca`, or "" when there is none.
std::string depoisDe(const std::string& M, std::string_view marca) {
    auto pos = M.find(marca);
    return pos == std::string::npos ? std::string() : M.substr(pos + marca.size());
}

// From `inicio` up to the next line feed (or the end), without a carriage return before it.
std::string ateFimDaLinha(const std::string& M, size_t inicio, size_t limite = std::string::npos) {
    // A start at or past the end gives an empty name; without this test, substr would throw for a
    // start beyond the end, while an error is already being reported.
    if (inicio >= M.size()) return {};
    auto fim = M.find('\n', inicio);
    std::string r = M.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    // The limit is applied before the carriage return is dropped, so it counts that character too.
    if (r.size() > limite) r.resize(limite);
    if (!r.empty() && r.back() == '\r') r.pop_back();
    return r;
}

// Sets only text and caption; the icon stays at the information default and no reconnection is
// requested.
Mensagem estrutura(std::string texto) {
    Mensagem m;
    m.texto = std::move(texto);
    m.titulo = kErroEstrutura;
    return m;
}

Mensagem simples(std::string texto, Icone icone = Icone::Informacao) {
    Mensagem m;
    m.texto = std::move(texto);
    m.icone = icone;
    return m;
}

// The engine's text on a line of its own, then the cause in Portuguese where it is known.
std::string comCausa(const std::string& M, const db::ErroBanco* fb) {
    // With no database error, or one whose cause is empty, the engine's text goes out alone,
    // without a trailing line break.
    const std::string causa = fb ? fb->causa() : std::string();
    return causa.empty() ? M : M + BR + causa;
}

// Sets reconectar, which makes reportarCom close and reopen the connection. `comParametros` also
// asks for the parameter box before that attempt.
Mensagem falhaConexao(const std::string& M, bool comParametros, const db::ErroBanco* fb) {
    Mensagem m = simples(kFalhaConexao + BR + comCausa(M, fb));
    m.reconectar = true;
    m.mostrarParametros = comParametros;
    return m;
}

// The field name after "Field" and its opening apostrophe, up to the next apostrophe or the end.
std::string nomeDoCampo(const std::string& M) {
    auto pos = M.find("Field");
    if (pos == std::string::npos) return {};
    // Skips the five letters of "Field", then an optional space and an optional apostrophe. "qrx:
    // Field 'NOMEX' not found" gives NOMEX; a name without a closing apostrophe runs to the end of
    // the text.
    pos += 5;
    if (pos < M.size() && M[pos] == ' ') ++pos;
    if (pos < M.size() && M[pos] == '\'') ++pos;
    auto fim = M.find('\'', pos);
    return M.substr(pos, fim == std::string::npos ? std::string::npos : fim - pos);
}

Mensagem campoNaoEncontrado(const std::string& M) {
    std::string antes = M.substr(0, M.find("Field"));
    // Takes what stands before "Field" as the table and drops the last two characters, the colon
    // and space: "qrx: Field 'NOMEX' not found" gives "qrx: " and then "qrx". Two characters or
    // fewer leave the table name empty, which also keeps the unsigned subtraction from wrapping.
    std::string tabela = antes.size() > 2 ? antes.substr(0, antes.size() - 2) : std::string();
    return estrutura("O Campo " + Q + nomeDoCampo(M) + Q + " não foi encontrado na tabela " +
                     tabela + "!! " + BR + kAtualize + BR + kComo + BR + BR + kCasoAtualizacao + Q +
                     "Definição das tabelas" + Q + "-" + Q + "TABDEF" + Q + " pelo " + Q +
                     "ATUALIZADOR AUTOMÁTICO" + Q + " ou pela internet no site.");
}

Mensagem tipoModificado(const std::string& M) {
    return estrutura("O Tipo do Campo " + Q + nomeDoCampo(M) + Q + " foi modificado !!  " + BR +
                     kAtualize + BR + "Entre no " + Q + "Módulo Principal" + Q + "- Menu " + Q +
                     "Utilitarios" + Q + "-" + Q + "Correção da Base de Dados" + Q + " - " + Q +
                     "Correção da Estrutura" + Q + "!!!" + BR + BR + kCasoAtualizacao + Q +
                     "Definição das tabelas" + Q + " pela internet no site.");
}

// Cuts value, field and limits out of the engine's sentence. "150 is not a valid value for field
// 'PercPerda'. The allowed range is 0 to 100" gives value 150, field PercPerda (shown as
// "Percentual da Perda"), minimum 0 and maximum 100. Without the range sentence, the whole rest is
// taken as the field and both limits stay empty.
Mensagem faixaInvalida(const std::string& M) {
    const std::string mCampo = " is not a valid value for field";
    const std::string mFaixa = ". The allowed range is ";
    auto pCampo = M.find(mCampo);
    std::string valor = base::aparado(M.substr(0, pCampo));
    std::string resto = M.substr(pCampo + mCampo.size());
    auto pFaixa = resto.find(mFaixa);
    std::string campo = resto.substr(0, pFaixa);
    std::string minimo, maximo;
    if (pFaixa != std::string::npos) {
        std::string faixa = resto.substr(pFaixa + mFaixa.size());
        // When "to" is absent, the whole range text becomes the minimum and the maximum stays
        // empty.
        auto pAte = faixa.find("to");
        minimo = faixa.substr(0, pAte);
        if (pAte != std::string::npos) maximo = faixa.substr(pAte + 2);
    }
    campo = base::aparado(campo);
    // The apostrophes must go before the comparisons below, which expect the bare field name.
    if (!campo.empty() && campo.front() == '\'') campo.erase(0, 1);
    if (!campo.empty() && campo.back() == '\'') campo.pop_back();
    campo = base::aparado(campo);
    if (campo == "PercConsumo") campo = "Percentual de Consumo";
    if (campo == "PercPerda") campo = "Percentual da Perda";
    return simples("O Valor Informado de: <" + valor + "%> é Inválido!!  O Valor do Campo  <" +
                   campo + ">  deve estar entre  <" + base::aparado(minimo) + ">  e  <" +
                   base::aparado(maximo) + "%>");
}

Mensagem tabelaNaoEncontrada(const std::string& nome) {
    return estrutura("A Tabela " + Q + nome + Q + " não foi encontrada no banco de dados !! " + BR +
                     kAtualize + BR + kComo + BR + BR + kCasoAtualizacao + Q +
                     "Definição das tabelas" + Q + "-" + Q + "TABDEF" + Q +
                     " pelo atualizador automático ou pela internet no site. ");
}

Mensagem colunaNaoEncontrada(const std::string& nome) {
    return estrutura("O Campo " + Q + nome + Q + " não foi encontrado na tabela !! " + BR +
                     kAtualize + BR + kComo + BR + BR + kCasoAtualizacao + Q +
                     "Definição das tabelas" + Q + "-" + Q + "TABDEF" + Q + " através do módulo " +
                     Q + "atualizador automático via internet" + Q + " ou pelo site.");
}

// The default kind serves the database chain, which passes only the text; mensagemDe passes the
// kind carried by ErroConversao.
Mensagem conversao(const std::string& M,
                   base::ErroConversao::Tipo tipo = base::ErroConversao::Tipo::DataOuNumero) {
    using Tipo = base::ErroConversao::Tipo;
    const char* oQue = tipo == Tipo::Data     ? "Data Inválida."
                       : tipo == Tipo::Numero ? "Número Inválido."
                                              : "Data ou Número Inválido.";
    return simples(oQue + BR +
                   "Verifique se os dados digitados estão dentro da faixa permitida! O seguinte "
                   "Erro Ocorreu: " +
                   M);
}

// Firebird puts a name on the line after the error's own line ("Table unknown\nFOO\n...").
std::string linhaSeguinte(const std::string& M, std::string_view marcaMaiuscula) {
    // The search runs on an upper-case copy, so `marcaMaiuscula` must be given in capitals or it
    // will never match. The name is then cut from the original text, keeping its case. No marker,
    // or no line after it, gives an empty name.
    auto pos = maiusculas(M).find(marcaMaiuscula);
    if (pos == std::string::npos) return {};
    auto fim = M.find('\n', pos);
    if (fim == std::string::npos) return {};
    return base::aparado(ateFimDaLinha(M, fim + 1));
}

// Rows 2 to 21 of the database chain, each tested on the text or, for Firebird's errors, on
// its codes; nullopt when none applies.
std::optional<Mensagem> linhasDoMeio(const std::string& M, const db::ErroBanco* fb) {
    const std::string MU = maiusculas(M);
    // "Field" is matched with its capital F because campoNaoEncontrado and nomeDoCampo search for
    // that exact spelling again; the rest of the phrase is matched in any case.
    if (contem(M, "Field") && contem(MU, "NOT FOUND")) return campoNaoEncontrado(M);
    if (contem(M, "Field") && contem(MU, "IS NOT OF THE EXPECTED TYPE")) return tipoModificado(M);
    // Matches the bare text exactly and must precede the broader test further down, which also
    // accepts longer texts containing "Key violation" and appends the engine's wording to its
    // message.
    if (M == "Key violation")
        return simples("Não foi possível inserir este Registro. Violação de Chave!!", Icone::Aviso);
    // A detail row still points at the row being deleted or changed.
    if (M == "Master has detail records. Cannot delete or modify." ||
        (fb && fb->violacaoDeChaveEstrangeira() && contem(M, "references are present")))
        return simples("Não é possivel deletar este registro." + BR +
                       "Está sendo utilizado em outro(s) cadastro(s)." + BR + BR +
                       "Verifique e tente novamente...");
    if (contem(M, "a valid date")) return simples("Data inválida, favor redigitá-la.");
    // Position 6 is just after "Field ", and the length stops before the space in front of "must".
    // In "Field 'NOME' must have a value", "must" is at 13, so six characters from 6 give 'NOME'
    // with its apostrophes. Below 7 the unsigned subtraction would wrap, hence the empty name.
    if (auto pos = M.find("must have a value"); pos != std::string::npos) {
        std::string campo = pos >= 7 ? M.substr(6, pos - 1 - 6) : std::string();
        return simples("O Campo " + campo + " deve ser preenchido!!");
    }
    if (contem(M, "Record locked by another user") || (fb && fb->conflitoDeBloqueio()))
        return simples("Acesso ao registro foi negado." + BR + BR +
                       "O mesmo esta em uso por outro usuário." + BR + BR +
                       "Verifique, ou tente mais tarde.");
    if (M == "Record/Key deleted") return simples("Este registro foi excluído por outro usuário!!");
    if (contem(M, "Field value required"))
        return simples("O Campo " + depoisDe(M, "Field: ") + " deve ser preenchido!!");
    if (M == "Cannot perform this operation on a closed dataset")
        return simples("Um Arquivo utilizado por esta janela não está Aberto!!");
    if (contem(M, "There is no default printer currently selected"))
        return simples("ATENÇÃO! Não existe impressora instala ou definida como padrão.");
    if (contem(M, "Table does not exist"))
        return simples("O Arquivo não existe. -> " + depoisDe(M, "File: "));
    if (contem(M, "Dataset not in edit or insert mode"))
        return simples("O Arquivo não está em modo edição ou inserção!!");
    if (contem(M, "Cannot focus a disable"))
        return simples("Não é possível focar uma janela invisível ou inexistente!!");
    if (contem(M, "empty dataset")) return simples("Operação inválida em uma tabela vazia!!");
    if (contem(M, "Circular datalinks are not")) return simples("Ocorreu um Circular Datalink!!");
    if (contem(M, "is not a valid floating point"))
        return simples("Número inválido favor redigitá-lo!");
    // Firebird's unique-key code leads here even when its text lacks "Key violation"; the engine's
    // text is kept under the explanation.
    if (contem(M, "Key violation") || (fb && fb->violacaoDeChaveUnica()))
        return simples("Violação de chave primária! Código já existe! Verifique! " + BR + M);
    if (contem(M, "Invalid input value."))
        return simples(
            "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
            "conteúdo anterior");
    if (contem(M, "is not a valid value for field")) return faixaInvalida(M);
    return std::nullopt;
}

// Its reconectar flag stays false, so reportarCom ends without showing or reopening anything.
Mensagem nadaAMostrar() {
    Mensagem m;
    m.mostrar = false;
    return m;
}

// `fb` is null when only a text is known; the tests on codes are then skipped and the text alone
// decides. `comPrimeiraLinha` enables the client-library test and, inverted, decides whether a
// connection failure also shows the parameter box.
Mensagem cadeiaBancoDe(const std::string& M, bool comPrimeiraLinha, const db::ErroBanco* fb) {
    if (comPrimeiraLinha) {
        std::string ml = minusculas(M);
        if (contem(ml, "cannot load vendor library") && contem(ml, "architecture"))
            return simples(
                "DLL de conexão “FBCLIENT.DLL” do Firebird instalado no servidor deve ser de "
                "mesma versão e 32 bits (x86)." +
                    BR + BR + M,
                Icone::Erro);
    }
    // The text rows come before the code tests below, so an error matching both gets the row's
    // message. What nothing recognises falls through to its own text plus the known cause, and an
    // empty text ends as a message that is not shown.
    if (auto m = linhasDoMeio(M, fb)) return *m;
    if (fb) {
        // Firebird's own errors that the generic chain would have explained.
        if (fb->erroDeConversao()) return conversao(M);
        if (fb->tabelaDesconhecida()) return tabelaNaoEncontrada(linhaSeguinte(M, "TABLE UNKNOWN"));
        if (fb->colunaDesconhecida())
            return colunaNaoEncontrada(linhaSeguinte(M, "COLUMN UNKNOWN"));
        if (fb->falhaDeRede()) return falhaConexao(M, !comPrimeiraLinha, fb);
    }
    if (contem(maiusculas(M), "UNABLE TO COMPLETE")) return falhaConexao(M, !comPrimeiraLinha, fb);
    if (!M.empty()) return simples(comCausa(M, fb));
    return nadaAMostrar();
}

// The mask has a fixed length, so it does not reveal how long the value is, only whether there is
// one.
std::string mascarado(const std::string& valor) {
    return valor.empty() ? valor : kMascara;
}

}  // namespace

Mensagem cadeiaBanco(const std::string& M, bool comPrimeiraLinha) {
    return cadeiaBancoDe(M, comPrimeiraLinha, nullptr);
}

Mensagem cadeiaGenerica(const std::string& M) {
    const std::string MU = maiusculas(M);
    // Position 14 is the first character after "Table unknown" (13 characters) and its line break,
    // so for "Table unknown\nFOO" the name is FOO.
    if (contem(MU, "TABLE UNKNOWN")) return tabelaNaoEncontrada(ateFimDaLinha(M, 14));
    // Skips the seven letters of "UNKNOWN" and the line break after them: in "Column unknown\nFOO"
    // the word starts at 7, so the name is read from 15.
    if (auto pos = MU.find("UNKNOWN"); pos != std::string::npos && contem(MU, "COLUMN UNKNOWN"))
        return colunaNaoEncontrada(ateFimDaLinha(M, pos + 8, 19999));
    if (contem(MU, "UNABLE TO COMPLETE")) return falhaConexao(M, true, nullptr);
    return simples("O seguinte erro ocorreu..." + BR + "Erro:" + M);
}

// `erro` must hold an exception, since rethrowing a null pointer is undefined. The handlers are
// tried from top to bottom, so specific types must stay above the ones they derive from: ErroDados
// and AcessoInvalidoMemoria are both runtime errors and would otherwise end in the generic chain
// at std::exception.
Mensagem mensagemDe(std::exception_ptr erro, const ContextoMensagem& contexto) {
    Mensagem m;
    try {
        std::rethrow_exception(erro);
    } catch (const base::AbortoSilencioso&) {
        return nadaAMostrar();
    } catch (const shell::BaseDadosNaoEncontrada& e) {
        m = simples(e.what(), Icone::Nenhum);
        m.titulo = shell::BaseDadosNaoEncontrada::kTitulo;
    } catch (const base::ErroUsuario& e) {
        m = simples(e.what());
    } catch (const db::ErroBanco& e) {
        // A connection failure reported here reconnects without the parameter box, because the
        // first-row flag is true; the ErroDados path below passes false and gets the box.
        m = cadeiaBancoDe(e.what(), true, &e);
    } catch (const ErroDados& e) {
        m = cadeiaBancoDe(e.what(), false, nullptr);
    } catch (const base::ErroConversao& e) {
        m = conversao(e.what(), e.tipo());
    } catch (const AcessoInvalidoMemoria& e) {
        if (!contexto.depuradorAnexado) return nadaAMostrar();
        m = simples("Erro de violação de compartilhamento de Memória." + BR +
                    "Erro interno da aplicação.Anote o módulo que você está operando" + BR +
                    " e contate seu representante..." + BR + BR + e.what());
    } catch (const std::exception& e) {
        m = cadeiaGenerica(e.what());
    } catch (...) {
        m = cadeiaGenerica("Erro interno desconhecido.");
    }
    return m;
}

std::string textoParametros(const db::ParametrosConexao& p) {
    std::string t = "DriverID=FB" + BR + "Database=" + p.banco + BR +
                    "User_Name=" + mascarado(p.usuario) + BR + "Password=" + mascarado(p.senha) +
                    BR;
    // An empty role leaves its line out altogether, unlike user and password, whose lines remain
    // with an empty value.
    if (!p.papel.empty()) t += "RoleName=" + p.papel + BR;
    t += "CharacterSet=" + p.charset + BR + "SQLDialect=3";
    return t;
}

namespace {

// Runs `reabrir` and turns whatever it throws into a message, so no exception from the attempt
// reaches the caller. A returned message always means failure, even when its mostrar is false, as
// after a silent abort; callers must test both.
std::optional<Mensagem> tentarReconectar(const std::function<void()>& reabrir,
                                         const ContextoMensagem& contexto) {
    try {
        reabrir();
        return std::nullopt;
    } catch (...) {
        // Tried once per reported failure: this message asks for no further attempt.
        Mensagem m = mensagemDe(std::current_exception(), contexto);
        m.reconectar = false;
        m.mostrarParametros = false;
        return m;
    }
}

void reportarCom(std::exception_ptr erro, const ContextoMensagem& contexto,
                 const db::Conexao* conexao, const std::function<void()>& reabrir,
                 const std::function<void(const Mensagem&)>& mostrar) {
    Mensagem m = mensagemDe(erro, contexto);
    if (m.mostrar) mostrar(m);
    // This return is what lets the callers build `reabrir` around a pointer that may be null: with
    // no connection, the callback is never run.
    if (!m.reconectar || !conexao) return;
    if (m.mostrarParametros) {
        Mensagem p;
        // The parameters are read before the attempt, so the box describes the connection as it
        // stood when the error was reported.
        p.texto = textoParametros(conexao->parametros());
        mostrar(p);
    }
    if (auto falha = tentarReconectar(reabrir, contexto); falha && falha->mostrar) mostrar(*falha);
}

}  // namespace

// The debugger state is sampled at this call; a context kept for later does not notice a debugger
// attached or detached afterwards.
ContextoMensagem contextoPara(const shell::Credenciais&) {
    ContextoMensagem c;
    c.depuradorAnexado = depuradorAnexado();
    return c;
}

// Closing and opening share one guarded step: if closing throws, opening is skipped and that
// failure becomes the message.
std::optional<Mensagem> reconectar(db::Conexao& conexao, const ContextoMensagem& contexto) {
    return tentarReconectar(
        [&] {
            conexao.fechar();
            conexao.abrir();
        },
        contexto);
}

std::optional<Mensagem> reconectar(shell::DadosCompartilhados& dados,
                                   const ContextoMensagem& contexto) {
    return tentarReconectar([&] { dados.reconectar(); }, contexto);
}

void reportar(std::exception_ptr erro, const ContextoMensagem& contexto, db::Conexao* conexao,
              const std::function<void(const Mensagem&)>& mostrar) {
    reportarCom(
        erro, contexto, conexao,
        [&] {
            conexao->fechar();
            conexao->abrir();
        },
        mostrar);
}

// A null `dados` becomes a null connection, so the message is still shown but dados->reconectar()
// is not reached. The callbacks capture by reference, which holds because reportarCom runs them
// before it returns.
void reportar(std::exception_ptr erro, const ContextoMensagem& contexto,
              shell::DadosCompartilhados* dados,
              const std::function<void(const Mensagem&)>& mostrar) {
    reportarCom(
        erro, contexto, dados ? &dados->Conexao() : nullptr, [&] { dados->reconectar(); }, mostrar);
}

// Replaces character for character, so a line feed already in the engine's text stays, and "\r\n"
// comes out as two line breaks.
std::string paraTerminal(std::string texto) {
    std::replace(texto.begin(), texto.end(), '\r', '\n');
    return texto;
}

// Reads Linux's process status, where the number after "TracerPid:" is the tracing process, or 0
// for none. "TracerPid:\t4321" gives true and "TracerPid:\t0" gives false. If the file cannot be
// opened or has no such line, the answer is false, and mensagemDe then keeps memory access errors
// silent.
bool depuradorAnexado() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("TracerPid:", 0) == 0) return base::aparado(linha.substr(10)) != "0";
    return false;
}

}  // namespace ensino::diagnostics
