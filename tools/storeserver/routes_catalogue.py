"""Store API operations of the catalogue: promotions, categories and the
account's product list.

Data files (in the data folder, all optional), served as they stand:
  catalogue/promotions.xml  the "&opt=gpi" reply
  catalogue/categories.xml  the "&opt=glct" reply for an account the sign-in accepts
  catalogue/products.xml    the "&opt=lic" reply for an account the sign-in accepts
A missing file gives an empty list. "&opt=glct" and "&opt=lic" answer "false"
when "login" and "pwdR" name no account of accounts.json. Information files
need no route: data/cabinet-info/<name>.infocab is served by the core.
"""

from core import Reply

XML = "text/xml; charset=utf-8"
EMPTY = {
    "promotions.xml": '<?xml version="1.0" encoding="UTF-8"?><promotions/>',
    "categories.xml": '<?xml version="1.0" encoding="UTF-8"?><categories/>',
    "products.xml": '<?xml version="1.0" encoding="UTF-8"?><response><taxRate value="0"/><products/></response>',
}


def _catalogue_file(request, name):
    path = request.data_dir / "catalogue" / name
    if path.is_file():
        return Reply(path.read_bytes(), content_type=XML)
    return Reply(EMPTY[name], content_type=XML)


def promotions(request):
    return _catalogue_file(request, "promotions.xml")


def _for_account(name):
    def handler(request):
        if not request.account_ok(request.param("login"), request.param("pwdR")):
            return Reply("false")
        return _catalogue_file(request, name)
    return handler


def register(routes):
    routes.api("gpi", promotions)
    routes.api("glct", _for_account("categories.xml"))
    routes.api("lic", _for_account("products.xml"))
