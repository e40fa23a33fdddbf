/*
 * Classifies a Firebird failure by the isc_ codes of its status vector and turns the ones a user
 * can act on into a Portuguese sentence. The predicates search the whole list through tem(), so
 * one error can satisfy several of them. causa() combines the codes with fragments of the engine's
 * message, kept in what(), and returns at the first match, so the order of its tests matters. A
 * timeout is held apart from the codes: marcarSemResposta() sets it after construction, and it
 * then counts as a network failure and comes first in causa().
 */
#include <ibase.h>

#include <algorithm>

#include "db/banco.h"

namespace ensino::db {

ErroBanco::ErroBanco(std::string mensagem, std::vector<long> codigos, int sqlcode,
                     std::string sqlstate)
    : std::runtime_error(std::move(mensagem)),
      codigos_(std::move(codigos)),
      sqlcode_(sqlcode),
      sqlstate_(std::move(sqlstate)) {}

long ErroBanco::gds() const {
    // An error built without codes gives 0, since front() on an empty vector is undefined.
    return codigos_.empty() ? 0 : codigos_.front();
}

bool ErroBanco::tem(long codigo) const {
    // Secondary codes count too: with {isc_deadlock, isc_update_conflict}, gds() gives only the
    // first, while this finds either.
    return std::find(codigos_.begin(), codigos_.end(), codigo) != codigos_.end();
}

bool ErroBanco::tabelaDesconhecida() const {
    return tem(isc_dsql_relation_err);
}

bool ErroBanco::colunaDesconhecida() const {
    return tem(isc_dsql_field_err);
}

bool ErroBanco::falhaDeRede() const {
    // semResposta() holds even when the status vector carries no network code.
    return semResposta() || tem(isc_network_error) || tem(isc_net_connect_err) ||
           tem(isc_net_connect_listen_err) || tem(isc_net_read_err) || tem(isc_net_write_err) ||
           tem(isc_lost_db_connection) || tem(isc_conn_lost) || tem(isc_att_shutdown);
}

bool ErroBanco::conflitoDeBloqueio() const {
    // A deadlock code beside a duplicate key is not a lock conflict: {isc_deadlock} gives true,
    // {isc_deadlock, isc_no_dup} gives false. The exclusion touches only isc_deadlock; the other
    // three codes decide by themselves.
    return tem(isc_lock_conflict) || tem(isc_update_conflict) || tem(isc_concurrent_transaction) ||
           (tem(isc_deadlock) && !violacaoDeChaveUnica());
}

bool ErroBanco::violacaoDeChaveUnica() const {
    // The engine reports a declared key constraint and a plain unique index with different codes.
    return tem(isc_unique_key_violation) || tem(isc_no_dup);
}

bool ErroBanco::violacaoDeChaveEstrangeira() const {
    return tem(isc_foreign_key);
}

bool ErroBanco::erroDeConversao() const {
    return tem(isc_convert_error);
}

std::string ErroBanco::causa() const {
    const std::string m = what();
    // Matches the engine's wording exactly, case included.
    auto contem = [&m](const char* p) { return m.find(p) != std::string::npos; };
    if (semResposta()) {
        const int s = semRespostaSegundos_;
        // Whole minutes read as minutes: 300 gives "5 minutos", 60 "1 minuto", 90 "90 segundos".
        // Zero can't reach here, because semResposta() requires a positive value.
        const std::string tempo = s % 60 == 0
                                      ? std::to_string(s / 60) + (s == 60 ? " minuto" : " minutos")
                                      : std::to_string(s) + (s == 1 ? " segundo" : " segundos");
        return "O servidor do banco de dados não respondeu em " + tempo +
               " e a operação foi interrompida: verifique se o servidor está funcionando "
               "(ENSINO_ESPERA_SERVIDOR muda essa espera).";
    }
    if (tem(isc_login)) return "O servidor recusou o usuário ou a senha do banco de dados.";
    if (tem(isc_bad_db_format))
        return "O arquivo não é um banco de dados Firebird (ou não é desta versão).";
    // An I/O error whose text matches none of these fragments falls through to the tests below.
    if (tem(isc_io_error)) {
        // The engine names the operation that failed; its texts are not translated.
        if (contem("\"lock\" operation"))
            return "O banco está em uso por outro programa, que o abriu só para si (acesso "
                   "embutido exclusivo): feche esse programa, ou use um servidor Firebird para "
                   "vários programas ou usuários ao mesmo tempo.";
        if (contem("less than expected"))
            return "O arquivo do banco está incompleto (truncado ou danificado).";
        if (contem("No such file")) return "O arquivo do banco não existe.";
        if (contem("Permission denied")) return "Sem permissão para abrir o arquivo do banco.";
    }
    if (tem(isc_no_priv)) {
        // The engine writes to the file even to read it: a file the user may not write reads as
        // a permission on the whole database.
        if (contem("read-write access to database"))
            return "O arquivo do banco está protegido contra gravação para este usuário do "
                   "sistema (somente leitura): o Firebird grava no arquivo mesmo para consultá-lo; "
                   "dê permissão de escrita no arquivo e na sua pasta ao usuário que executa o "
                   "programa, ou use um servidor Firebird.";
        // Any other missing privilege ends here, so isc_no_priv never reaches the later tests.
        return "O usuário do banco de dados não tem permissão de acesso a essa tabela (no acesso "
               "embutido, sem servidor, o usuário é o do sistema operacional): peça ao "
               "administrador do banco que conceda os direitos (GRANT) ou informe um usuário com "
               "direitos nas credenciais da instalação (ISC_USER e ISC_PASSWORD ou o arquivo de "
               "credenciais).";
    }
    if (tem(isc_read_only_database))
        return "O banco de dados está marcado como somente leitura: nada pode ser gravado nele.";
    // Both codes are required: a failed transliteration alone can come from column text instead of
    // the path.
    if (tem(isc_transliteration_failed) && tem(isc_bad_conn_str))
        return "O caminho do banco tem caracteres (acentos) que o sistema não consegue converter: "
               "configure um idioma UTF-8 para o usuário (por exemplo LANG=pt_BR.UTF-8) ou use "
               "uma pasta sem acentos.";
    if (tem(isc_connect_reject))
        return "O servidor do banco de dados rejeitou a conexão: ele pode ter sido parado ou "
               "reiniciado no meio do trabalho, ou o endereço e a porta não são de um servidor "
               "Firebird compatível; verifique o servidor e tente novamente.";
    if (tem(isc_login_error))
        return "O servidor do banco de dados falhou ao aceitar a conexão (ele pode estar sendo "
               "parado ou reiniciado; os detalhes ficam no firebird.log do servidor): verifique "
               "o servidor e tente novamente.";
    if (tem(isc_net_lookup_err)) return "O nome do servidor do banco de dados não foi encontrado.";
    // Must precede falhaDeRede(), which also accepts isc_net_connect_err and would report a
    // refused connection as an interrupted one.
    if (tem(isc_net_connect_err) || contem("Connection refused"))
        return "O servidor recusou a conexão: verifique se o Firebird está em execução nesse "
               "endereço e porta.";
    if (falhaDeRede()) return "A conexão com o servidor do banco de dados foi interrompida.";
    // Empty tells the caller that only the engine's own text, in what(), is available.
    return {};
}

}  // namespace ensino::db
