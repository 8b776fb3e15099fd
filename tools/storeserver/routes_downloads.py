"""The update script of the local store server.

GET /modules/pmLicenses/update.php answers from the data folder:
  format=pellamar-suite  -> data/update/plugin-updates.xml  (the plug-in installer check)
  os=<name>              -> data/update/cabinet-updates.xml (the cabinet package list)
A reply file that does not exist gives 404. Installers, packages and previews
need no route: the core serves them from the data folder with their
Content-Length and Last-Modified, and applies the faults a test sets.
"""

from core import Reply, file_reply

UPDATE_SCRIPT = "/modules/pmLicenses/update.php"


def _update_script(request):
    if request.param("format") == "pellamar-suite":
        name = "update/plugin-updates.xml"
    elif request.param("os") is not None:
        name = "update/cabinet-updates.xml"
    else:
        return Reply(body="unknown update request", status=400)
    path = request.data_dir / name
    if not path.is_file():
        return Reply(body="no update information", status=404)
    return file_reply(request, path)


def register(routes):
    routes.path("GET", UPDATE_SCRIPT, _update_script)
