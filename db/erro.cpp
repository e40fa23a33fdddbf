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
    return codigos_.empty() ? 0 : codigos_.front();
}

bool ErroBanco::tem(long codigo) const {
    return std::find(codigos_.begin(), codigos_.end(), codigo) != codigos_.end();
}

bool ErroBanco::tabelaDesconhecida() const {
    return tem(isc_dsql_relation_err);
}

bool ErroBanco::colunaDesconhecida() const {
    return tem(isc_dsql_field_err);
}

bool ErroBanco::falhaDeRede() const {
    return tem(isc_network_error) || tem(isc_net_connect_err) || tem(isc_net_connect_listen_err) ||
           tem(isc_net_read_err) || tem(isc_net_write_err) || tem(isc_lost_db_connection) ||
           tem(isc_conn_lost) || tem(isc_att_shutdown);
}

bool ErroBanco::conflitoDeBloqueio() const {
    return tem(isc_lock_conflict) || tem(isc_update_conflict) || tem(isc_concurrent_transaction) ||
           (tem(isc_deadlock) && !violacaoDeChaveUnica());
}

bool ErroBanco::violacaoDeChaveUnica() const {
    return tem(isc_unique_key_violation) || tem(isc_no_dup);
}

bool ErroBanco::violacaoDeChaveEstrangeira() const {
    return tem(isc_foreign_key);
}

bool ErroBanco::erroDeConversao() const {
    return tem(isc_convert_error);
}

}  // namespace ensino::db
