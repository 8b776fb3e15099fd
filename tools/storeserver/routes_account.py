"""Store API operations of the account: the services list, the sign-in, the
connection test and the three version values.

Data files (in the data folder, all optional):
  accounts.json  {"login": "password"}   accounts the sign-in accepts
  versions.json  {"gbv": ..., "gcv": ..., "gmv": ...}   raw reply texts
  services.xml   served as the services reply instead of the generated one
"""

from xml.sax.saxutils import escape

from core import Reply, file_reply

DEFAULT_VERSIONS = {"gbv": "4.4.4", "gcv": "1.0.0", "gmv": "1.0.0"}


def services(request):
    custom = request.data_dir / "services.xml"
    if custom.is_file():
        return file_reply(request, custom)
    base = request.base_url
    servers = [("cabinet-info", base + "cabinet-info/"), ("license-cabinet", base + "packages/"),
               ("preview-cabinet", base + "previews/")]
    items = "".join('<server type="%s">%s</server>' % (kind, escape(address)) for kind, address in servers)
    return Reply('<?xml version="1.0" encoding="UTF-8"?><response><servers>%s</servers></response>' % items,
                 content_type="text/xml; charset=utf-8")


def sign_in(request):
    return Reply("true" if request.account_ok(request.param("login"), request.param("pwdR")) else "false")


def connection_test(request):
    return Reply("test OK")


def version(operation):
    def handler(request):
        values = dict(DEFAULT_VERSIONS)
        values.update(request.read_json("versions.json", {}))
        return Reply(str(values.get(operation, "")))
    return handler


def register(routes):
    routes.api("services", services)
    routes.api("iul", sign_in)
    routes.api("ti", connection_test)
    for operation in ("gbv", "gcv", "gmv"):
        routes.api(operation, version(operation))
